// Sorting the file list: each line is turned into a form that starts with the wanted field, the
// lines are sorted as text, and turned back.
#include "filelist/filesort.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/errors.h"
#include "platform/own_files.h"
#include "platform/textops.h"
#include "startup/actlog.h"
#include "startup/settings.h"
#include "ui/drawvga.h"
#include "ui/vgamenu.h"

namespace {

const char kSettingFile[] = "FILESORT.DAT";

// Appends columns a..b (1-based, inclusive) of s; the part beyond its end is empty.
void AppendCols(Text& out, const Text& s, size_t a, size_t b) {
    if (a > s.size() || b < a) return;
    out.append(s, a - 1, std::min(b, s.size()) - a + 1);
}

// The exact size in front of the size key keeps sizes that the field writes in megabytes in
// their numeric place; for every smaller size it orders exactly as the field itself.
constexpr size_t kExactSizeWidth = 10;
// Each line carries its old index at the end while sorted, so that the exact sizes follow it.
// The names are unique, so the mark never decides the order between two real entries.
constexpr char kIndexMark = '\x01';
constexpr size_t kIndexWidth = 5;

void AppendRightAligned(Text& out, long value, size_t width) {
    char digits[24];
    size_t length = 0;
    unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[sizeof digits - 1 - length++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[sizeof digits - 1 - length++] = '-';
    if (length < width) out.append(width - length, ' ');
    out.append(digits + sizeof digits - length, length);
}

// The key-first forms as data: the entry's column ranges (1-based, inclusive) in the order the
// form takes them. Columns a form leaves out (the blank between two fields) come back blank.
struct ColumnRange { size_t first, last; };
struct KeyFirstLayout {
    int key;
    int count;
    ColumnRange ranges[5];
};
constexpr KeyFirstLayout kKeyFirstLayouts[] = {
    {kSortExtension, 3, {{10, 12}, {1, 9}, {13, 42}}},
    {kSortSize, 3, {{14, 21}, {1, 13}, {23, 42}}},
    {kSortDate, 5, {{29, 30}, {23, 28}, {31, 37}, {1, 21}, {38, 42}}},
};
constexpr size_t kWidestEntry = 42;

const KeyFirstLayout* LayoutOf(int key) {
    for (const KeyFirstLayout& l : kKeyFirstLayouts)
        if (l.key == key) return &l;
    return nullptr;  // the name key: the entry itself
}

void AppendKeyFirstForm(Text& out, const Text& entry, int key) {
    const KeyFirstLayout* layout = LayoutOf(key);
    if (!layout) {
        out += entry;
        return;
    }
    for (int i = 0; i < layout->count; ++i) AppendCols(out, entry, layout->ranges[i].first, layout->ranges[i].last);
}

void AppendEntryFromKeyFirstForm(Text& out, const Text& form, int key) {
    const KeyFirstLayout* layout = LayoutOf(key);
    if (!layout) {
        out += form;
        return;
    }
    const size_t start = out.size();
    out.append(kWidestEntry, ' ');
    size_t taken = 0, width = 0;
    for (int i = 0; i < layout->count && taken < form.size(); ++i) {
        const ColumnRange& r = layout->ranges[i];
        size_t n = std::min(r.last - r.first + 1, form.size() - taken);
        out.replace(start + r.first - 1, n, form, taken, n);
        taken += n;
        width = std::max(width, r.first - 1 + n);
    }
    out.resize(start + width);
}

}  // namespace

Text KeyFirstForm(const Text& entry, int key) {
    Text form;
    AppendKeyFirstForm(form, entry, key);
    return form;
}

Text EntryFromKeyFirstForm(const Text& form, int key) {
    Text entry;
    AppendEntryFromKeyFirstForm(entry, form, key);
    return entry;
}

void SortEntries(FileList& list, int key, int direction) {
    // The tags do not travel with their entries: a sorted list is untagged.
    for (int i = 1; i <= list.count && i < static_cast<int>(list.tags.size()); ++i)
        list.tags[i].assign(1, ' ');
    list.taggedCount = 0;
    list.taggedBytes = 0;
    if (list.count < 1) return;
    list.sizes.resize(list.entries.size(), 0);
    const int last = std::min(list.count, static_cast<int>(list.entries.size()) - 1);

    // One scratch line is built for each entry and copied into the entry's own storage, which
    // keeps its capacity from one form to the next.
    Text scratch;
    scratch.reserve(64);
    for (int i = 1; i <= last; ++i) {
        Text& e = list.entries[i];
        scratch.clear();
        if (key == kSortSize) AppendRightAligned(scratch, list.sizes[i], kExactSizeWidth);
        AppendKeyFirstForm(scratch, e, key);
        scratch += kIndexMark;
        AppendRightAligned(scratch, i, kIndexWidth);
        e.assign(scratch);
    }
    SortStrings(list.entries, 1, list.count, direction);

    std::vector<int32_t> sizes(list.sizes.size(), 0);
    Text form;
    for (int i = 1; i <= last; ++i) {
        // after the sort the entries' texts lie in no useful order in memory
        if (i + 8 <= last) __builtin_prefetch(list.entries[i + 8].data());
        Text& e = list.entries[i];
        size_t mark = e.rfind(kIndexMark);
        int from = std::atoi(e.c_str() + mark + 1);
        size_t skip = key == kSortSize ? std::min(kExactSizeWidth, mark) : 0;
        form.assign(e, skip, mark - skip);
        e.clear();
        AppendEntryFromKeyFirstForm(e, form, key);
        if (from >= 0 && static_cast<size_t>(from) < list.sizes.size()) sizes[i] = list.sizes[from];
    }
    list.sizes = std::move(sizes);
}

bool ReadFileSortSetting(int& key, int& direction) {
    std::string content;
    if (!ReadOptionalOwnFile(kSettingFile, content)) return false;
    long numbers[2];
    const char* p = content.c_str();
    for (long& n : numbers) {
        char* end = nullptr;
        n = std::strtol(p, &end, 10);
        if (end == p) FatalError(kSettingFile, "does not hold the sort key and direction");
        p = end;
    }
    key = static_cast<int>(numbers[0]);
    direction = static_cast<int>(numbers[1]);
    return true;
}

void WriteFileSortSetting(int key, int direction) {
    std::string content = SignedNumberText(key) + "\r\n" + SignedNumberText(direction) + "\r\n";
    if (!WriteWholeFile(kSettingFile, content)) FatalError(kSettingFile, "cannot be written");
}

namespace {

void DeleteFileSortSetting() {
    if (FileExists(kSettingFile) != kTrue) return;
    DeleteFile(kSettingFile);
    if (LastErrorNumber() != 0) FatalError(kSettingFile, "cannot be deleted");
}

// Returns the chosen item number, 0 when cancelled.
int AskMenu(const Text& title, std::initializer_list<const char*> items) {
    TextArray options{""};
    for (const char* item : items) options.push_back(item);
    int count = static_cast<int>(items.size());
    Text choice;
    int chosen = 0;
    PopupMenu(options, title, count, choice, chosen, 10, 58, 25);
    LoadFont(FontNumber());
    return chosen ? count : 0;
}

}  // namespace

void SortFileList(FileList& list, int& mode) {
    int key = kSortName, direction = 0;
    if (mode == 3) {
        mode = 1;
        if (!ReadFileSortSetting(key, direction)) return;
        SortEntries(list, key, direction);
        return;
    }
    key = AskMenu("Sort By", {" No Sorting ", " File Name  ", " File Ext.  ", " File Size  ",
                              " File Date  "});
    if (key == 0) {
        mode = 1;
        return;
    }
    if (key == kSortNone) {
        LogUserAction("User Turned File Sorting OFF");
        DeleteFileSortSetting();
        mode = 0;
        return;
    }
    int item = AskMenu("Direction", {" Ascending  ", " Descending "});
    if (item == 0) {
        mode = 1;
        return;
    }
    LogUserAction("User Sorted File List");
    direction = item - 1;
    WriteFileSortSetting(key, direction);
    mode = 1;
    SortEntries(list, key, direction);
}
