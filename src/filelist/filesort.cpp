// Sorting the file list: each line is turned into a form that starts with the wanted field, the
// lines are sorted as text, and turned back.
#include "filelist/filesort.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/errors.h"
#include "platform/textops.h"
#include "startup/actlog.h"
#include "startup/settings.h"
#include "ui/drawvga.h"
#include "ui/vgamenu.h"

namespace {

const char kSettingFile[] = "FILESORT.DAT";

// Columns a..b (1-based, inclusive) of s; the part beyond its end is empty.
Text Cols(const Text& s, size_t a, size_t b) {
    if (a > s.size() || b < a) return Text();
    return s.substr(a - 1, std::min(b, s.size()) - a + 1);
}

// The exact size in front of the size key keeps sizes that the field writes in megabytes in
// their numeric place; for every smaller size it orders exactly as the field itself.
constexpr size_t kExactSizeWidth = 10;
// Each line carries its old index at the end while sorted, so that the exact sizes follow it.
// The names are unique, so the mark never decides the order between two real entries.
constexpr char kIndexMark = '\x01';
constexpr size_t kIndexWidth = 5;

Text RightAligned(long value, size_t width) {
    Text digits = std::to_string(value);
    return digits.size() >= width ? digits : Text(width - digits.size(), ' ') + digits;
}

}  // namespace

Text KeyFirstForm(const Text& entry, int key) {
    switch (key) {
    case kSortExtension: return Cols(entry, 10, 12) + Cols(entry, 1, 9) + Cols(entry, 13, 42);
    case kSortSize: return Cols(entry, 14, 21) + Cols(entry, 1, 13) + Cols(entry, 23, 42);
    case kSortDate:
        return Cols(entry, 29, 30) + Cols(entry, 23, 28) + Cols(entry, 31, 37) + Cols(entry, 1, 21) +
               Cols(entry, 38, 42);
    default: return entry;
    }
}

Text EntryFromKeyFirstForm(const Text& form, int key) {
    switch (key) {
    case kSortExtension: return Cols(form, 4, 12) + Cols(form, 1, 3) + Cols(form, 13, 42);
    case kSortSize:
        return Cols(form, 9, 20) + " " + Cols(form, 1, 8) + " " + Cols(form, 22, 41);
    case kSortDate:
        return Cols(form, 16, 36) + " " + Cols(form, 3, 8) + Cols(form, 1, 2) + Cols(form, 9, 15) +
               Cols(form, 37, 41);
    default: return form;
    }
}

void SortEntries(FileList& list, int key, int direction) {
    // The tags do not travel with their entries: a sorted list is untagged.
    for (int i = 1; i <= list.count && i < static_cast<int>(list.tags.size()); ++i)
        list.tags[i] = " ";
    list.taggedCount = 0;
    list.taggedBytes = 0;
    if (list.count < 1) return;
    list.sizes.resize(list.entries.size(), 0);

    for (int i = 1; i <= list.count; ++i) {
        Text& e = list.entries[i];
        Text form = KeyFirstForm(e, key);
        if (key == kSortSize) form = RightAligned(list.sizes[i], kExactSizeWidth) + form;
        form += kIndexMark;
        form += RightAligned(i, kIndexWidth);
        e = std::move(form);
    }
    SortStrings(list.entries, 1, list.count, direction);

    std::vector<int32_t> sizes(list.sizes.size(), 0);
    for (int i = 1; i <= list.count; ++i) {
        Text& e = list.entries[i];
        size_t mark = e.rfind(kIndexMark);
        int from = std::atoi(e.c_str() + mark + 1);
        e.resize(mark);
        if (key == kSortSize) e.erase(0, kExactSizeWidth);
        e = EntryFromKeyFirstForm(e, key);
        if (from >= 0 && static_cast<size_t>(from) < list.sizes.size()) sizes[i] = list.sizes[from];
    }
    list.sizes = std::move(sizes);
}

bool ReadFileSortSetting(int& key, int& direction) {
    if (FileExists(kSettingFile) != kTrue) return false;
    std::string content;
    if (!ReadWholeFile(kSettingFile, content)) FatalError(kSettingFile, "cannot be read");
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
