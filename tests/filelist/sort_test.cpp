// Key-first forms and the orders they give.
#include <gtest/gtest.h>

#include "filelist/filelist.h"
#include "filelist/filesort.h"

namespace {

const Text kConfigSys = "CONFIG  .SYS     1234 03-05-93 02:07p R,,A";

// A finished entry of the given width for name, size and stamp.
Text Entry(const Text& name, int32_t size, const Text& date, const Text& time, bool attributes = true) {
    Text line = name;
    line.resize(13, ' ');
    line += SizeFieldText(size) + " " + date + " " + time;
    FinishFileEntry(line, attributes, 32);
    return line;
}

struct Listed { Text name; int32_t size; Text date, time; };

FileList ListOf(const std::vector<Listed>& files, bool attributes = true) {
    FileList list;
    list.count = static_cast<int>(files.size());
    list.entries.assign(1, "");
    list.tags.assign(1, " ");
    list.sizes.assign(1, 0);
    for (auto& f : files) {
        list.entries.push_back(Entry(f.name, f.size, f.date, f.time, attributes));
        list.tags.push_back(" ");
        list.sizes.push_back(f.size);
        list.totalBytes += f.size;
    }
    return list;
}

std::vector<Text> Names(const FileList& list) {
    std::vector<Text> names;
    for (int i = 1; i <= list.count; ++i) names.push_back(EntryFileName(list.entries[i]));
    return names;
}

}  // namespace

TEST(KeyFirstForm, ConfigSysExamples) {
    EXPECT_EQ(KeyFirstForm(kConfigSys, kSortName), kConfigSys);
    EXPECT_EQ(KeyFirstForm(kConfigSys, kSortExtension), "SYSCONFIG  .     1234 03-05-93 02:07p R,,A");
    EXPECT_EQ(KeyFirstForm(kConfigSys, kSortSize), "    1234CONFIG  .SYS 03-05-93 02:07p R,,A");
    EXPECT_EQ(KeyFirstForm(kConfigSys, kSortDate), "9303-05- 02:07pCONFIG  .SYS     1234 R,,A");
}

TEST(KeyFirstForm, EveryFormTurnsBackExactlyForBothWidths) {
    std::vector<Text> entries;
    for (bool attributes : {true, false})
        for (const Listed& f : std::vector<Listed>{{"CONFIG.SYS", 1234, "03-05-93", "02:07p"},
                                                   {"A.B", 0, "12-31-99", "12:30a"},
                                                   {"ABCDEFGH", 99999999, "01-01-00", "01:05p"},
                                                   {"X.Y", 2147483647, "07-04-21", "12:00p"},
                                                   {"README", 100, "02-29-96", "11:59p"}})
            entries.push_back(Entry(f.name, f.size, f.date, f.time, attributes));
    entries.push_back(Text(37, ' '));  // a file deleted between count and listing
    entries.push_back(Text(37, ' ') + " ,,,,");
    for (const Text& e : entries)
        for (int key : {kSortNone, kSortName, kSortExtension, kSortSize, kSortDate, 7}) {
            Text form = KeyFirstForm(e, key);
            EXPECT_EQ(EntryFromKeyFirstForm(form, key), e) << "key " << key << ": [" << e << "]";
        }
}

TEST(SortEntries, EachKeyAscendingAndDescending) {
    std::vector<Listed> files = {
        {"README", 99, "01-02-00", "11:00a"},   {"Z.BAT", 100, "12-31-99", "11:00a"},
        {"A.COM", 0, "01-01-00", "11:00a"},     {"A.BAT", 5000, "01-01-00", "01:00p"},
        {"AB.TXT", 7, "06-15-95", "09:00a"},    {"ABC.TXT", 8, "06-15-95", "09:00p"},
    };
    struct Case { int key, direction; std::vector<Text> order; } cases[] = {
        {kSortName, 0, {"A.BAT", "A.COM", "AB.TXT", "ABC.TXT", "README", "Z.BAT"}},
        {kSortName, 1, {"Z.BAT", "README", "ABC.TXT", "AB.TXT", "A.COM", "A.BAT"}},
        // files without extension first; within one extension by base name
        {kSortExtension, 0, {"README", "A.BAT", "Z.BAT", "A.COM", "AB.TXT", "ABC.TXT"}},
        {kSortExtension, 1, {"ABC.TXT", "AB.TXT", "A.COM", "Z.BAT", "A.BAT", "README"}},
        {kSortSize, 0, {"A.COM", "AB.TXT", "ABC.TXT", "README", "Z.BAT", "A.BAT"}},
        {kSortSize, 1, {"A.BAT", "Z.BAT", "README", "ABC.TXT", "AB.TXT", "A.COM"}},
        // the date key is text: 00 before 99 (31 Dec 1999 after 1 Jan 2000), 01:00p before 11:00a
        {kSortDate, 0, {"A.BAT", "A.COM", "README", "AB.TXT", "ABC.TXT", "Z.BAT"}},
        {kSortDate, 1, {"Z.BAT", "ABC.TXT", "AB.TXT", "README", "A.COM", "A.BAT"}},
    };
    for (auto& c : cases)
        for (bool attributes : {true, false}) {
            FileList list = ListOf(files, attributes);
            SortEntries(list, c.key, c.direction);
            EXPECT_EQ(Names(list), c.order) << "key " << c.key << " direction " << c.direction;
            for (int i = 1; i <= list.count; ++i) {
                EXPECT_EQ(list.entries[i].size(), attributes ? 42u : 37u);
                EXPECT_EQ(list.sizes[i], EntrySize(list.entries[i])) << list.entries[i];
            }
        }
}

TEST(SortEntries, SizesZeroNinetyNineHundred) {
    FileList list = ListOf({{"C.TXT", 100, "01-01-90", "01:00a"},
                            {"A.TXT", 0, "01-01-90", "01:00a"},
                            {"B.TXT", 99, "01-01-90", "01:00a"}});
    SortEntries(list, kSortSize, 0);
    EXPECT_EQ(Names(list), (std::vector<Text>{"A.TXT", "B.TXT", "C.TXT"}));
    SortEntries(list, kSortSize, 1);
    EXPECT_EQ(Names(list), (std::vector<Text>{"C.TXT", "B.TXT", "A.TXT"}));
}

TEST(SortEntries, LargeSizesSortNumericallyAndKeepTheirExactSizes) {
    FileList list = ListOf({{"HUGE.DAT", 2147483647, "01-01-90", "01:00a"},
                            {"NINES.DAT", 99999999, "01-01-90", "01:00a"},
                            {"BIG.DAT", 100000001, "01-01-90", "01:00a"},
                            {"SMALL.DAT", 5, "01-01-90", "01:00a"},
                            {"MID.DAT", 999999999, "01-01-90", "01:00a"}});
    SortEntries(list, kSortSize, 0);
    EXPECT_EQ(Names(list), (std::vector<Text>{"SMALL.DAT", "NINES.DAT", "BIG.DAT", "MID.DAT", "HUGE.DAT"}));
    EXPECT_EQ(list.sizes, (std::vector<int32_t>{0, 5, 99999999, 100000001, 999999999, 2147483647}));
    SortEntries(list, kSortName, 1);
    EXPECT_EQ(Names(list), (std::vector<Text>{"SMALL.DAT", "NINES.DAT", "MID.DAT", "HUGE.DAT", "BIG.DAT"}));
    EXPECT_EQ(list.sizes, (std::vector<int32_t>{0, 5, 99999999, 999999999, 2147483647, 100000001}));
    SortEntries(list, kSortSize, 1);
    EXPECT_EQ(Names(list), (std::vector<Text>{"HUGE.DAT", "MID.DAT", "BIG.DAT", "NINES.DAT", "SMALL.DAT"}));
}

TEST(SortEntries, ClearsEveryTag) {
    FileList list = ListOf({{"B.TXT", 100, "01-01-90", "01:00a"}, {"A.TXT", 250, "01-01-90", "01:00a"}});
    list.tags[1] = list.tags[2] = "*";
    list.taggedCount = 2;
    list.taggedBytes = 350;
    SortEntries(list, kSortName, 0);
    EXPECT_EQ(list.tags, (TextArray{" ", " ", " "}));
    EXPECT_EQ(list.taggedCount, 0);
    EXPECT_EQ(list.taggedBytes, 0);
}
