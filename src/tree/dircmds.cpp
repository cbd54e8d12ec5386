// The directory commands of the tree window: rename, create, delete, print, sort.
#include "tree/dircmds.h"

#include "platform/dos.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "platform/printer.h"
#include "platform/textops.h"
#include "startup/actlog.h"
#include "startup/settings.h"
#include "startup/title.h"
#include "tree/dirtree.h"
#include "tree/treebar.h"
#include "ui/buttons.h"
#include "ui/drawvga.h"
#include "ui/scrollin.h"
#include "ui/vgamenu.h"

namespace {

constexpr int kFieldRow = 18;
constexpr int kFieldColumn = 11;
constexpr int kNameLength = 12;
// The field row holds this many cells before the dialog's frame (the panel ends at x 575).
constexpr int kFieldWidth = (575 - 8) / 8 - (kFieldColumn - 1);

// The frame shared by Rename, Create and Delete.
const Button kDialogButtons[] = {
    {{405, 220, 469, 250}, kGreyFramedButton, "Enter", 415, 232, 15, 9, 0, Text(1, '\r'), true, false},
    {{470, 220, 515, 250}, kRedFramedButton, "Esc", 480, 232, 12, 9, 0, Text(1, '\x1b'), true, false},
};
const Button& kDialogEnter = kDialogButtons[0];
const Button& kDialogEsc = kDialogButtons[1];

void DrawDirectoryDialog() {
    DrawPanel(65, 200, 575, 300, kRedDialog);
    DrawPanel(395, 210, 525, 260, 7, 8, 0, 1, -1);
    DrawButton(kDialogEnter, false);
    DrawButton(kDialogEsc, false);
}

void DrawDialogPrompt(const Text& prompt, int x) { DrawFontText(prompt, x, 238, 2, 12, 10, 0, 0); }

// The selected directory with its drive; the drive alone for the root.
Text SelectedPath(const TreeWindowState& state) { return SlotDrive() + TreeLinePath(state.selectedLine); }
bool IsRoot(const Text& path) { return path.size() < 4; }

void RefuseRoot(const char* what) {
    DrawPanel(65, 200, 575, 300, kRedDialog);
    DrawFontText(Text("The ROOT directory cannot be ") + what + " !!", 145, 240, 2, 12, 9, 0, 0);
    WaitTicks(40);
}

void ShowUpdatingNotice() {
    DrawPanel(65, 200, 575, 300, kRedDialog);
    DrawFontText("Updating Directory Tree File.  Please Wait !!", 99, 238, 2, 12, 10, 0, 0);
}

// Drive C:'s cached tree follows every change the system makes to C:.
void UpdateCacheFor(const Text& path) {
    ShowUpdatingNotice();
    if (path.compare(0, 2, "C:") == 0) {
        UpdateTreeFiles();
        LoadFont(FontNumber());
    }
}

// Starts a command: pointer hidden, Tab button erased (not for Sort), its button pressed.
void BeginCommand(const TreeWindowState& state, int barIndex, bool eraseTab) {
    HidePointer();
    if (eraseTab) DrawTabButton(0);
    DrawTreeBarButton(state.bottomRow, barIndex, true);
}

// Edits a name right after the prefix on the field row; "\r" with the name, "\x1b", or "".
Text EditName(const Text& prefix, Text& name) {
    DrawLabelAtCell(prefix, kFieldRow, kFieldColumn, 0, 4);
    ShowPointer();
    Text text = name;
    int first = 1, key = 0;
    int column = kFieldColumn + int(prefix.size());
    int textColour = 14, fieldColour = 0;
    EditField(text, first, kNameLength, kNameLength, 0, key, kFieldRow, column, textColour,
              fieldColour, 7, 0);
    // the dialog's own buttons decide how a field that was left by a click ends
    key = EditEndingOfClick(key, kDialogEnter, kDialogEsc);
    Text ending;
    if (key == 13) ending = "\r";
    if (key == 27) ending = "\x1b";
    HidePointer();
    name = TrimBlanks(text);
    return ending;
}

// Enter or Esc ended a dialog; the matching button is shown pressed.
void PressDialogButton(const Text& ending) {
    if (const Button* b = ButtonForKey(kDialogButtons, 2, ending)) DrawButton(*b, true);
}

}  // namespace

TreeCommandResult RenameTreeDirectory(const TreeWindowState& state) {
    BeginCommand(state, kBarRename, true);
    WaitButtonRelease();
    DrawDirectoryDialog();
    const Text selected = SelectedPath(state);
    if (IsRoot(selected)) {
        RefuseRoot("renamed");
        return TreeCommandResult::Redraw;
    }
    const char drive = char(GetCurrentDrive());
    const Text directory = GetCurrentDirectory(Text(1, drive) + ":");
    DrawDialogPrompt("Edit Directory Name.", 129);
    const size_t slash = selected.rfind('\\');
    const Text parent = selected.substr(0, slash + 1);
    // The rename works from the parent, which may be on another drive than the current one;
    // that drive's own current directory is put back as well.
    const Text parentDrive = parent.substr(0, 2);
    const Text parentDriveDirectory = GetCurrentDirectory(parentDrive);
    Text newName = selected.substr(slash + 1, kNameLength);
    const Text oldName = newName;
    const Text ending = EditName(parent, newName);
    if (ending == "\r" && !newName.empty()) {
        PressDialogButton(ending);
        SelectDrive(parentDrive);
        ChangeDirectory(parent.size() > 3 ? parent.substr(0, parent.size() - 1) : parent);
        // logged as asked; the platform refuses a name that is no valid directory name
        LogUserAction("User Re-Named: " + oldName + " to " + newName);
        // the full old path: a bare name would mean a file of the working directory
        RenameDirectory(selected, newName);
        if (!parentDriveDirectory.empty()) ChangeDirectory(parentDrive + parentDriveDirectory);
        SelectDrive(Text(1, drive) + ":");
        ChangeDirectory(Text(1, drive) + ":" + directory);
        UpdateCacheFor(selected);
    } else if (ending == "\x1b") {
        PressDialogButton(ending);
    }
    return TreeCommandResult::Reload;
}

TreeCommandResult CreateTreeDirectory(const TreeWindowState& state) {
    BeginCommand(state, kBarCreate, true);
    WaitButtonRelease();
    DrawDirectoryDialog();
    const Text base = SelectedPath(state) + "\\";
    DrawDialogPrompt("Enter New Directory Name.", 109);
    Text name;
    const Text ending = EditName(base, name);
    if (ending == "\r" && !name.empty()) {
        PressDialogButton(ending);
        LogUserAction("User Created: " + base + name);
        MakeDirectory(base + name);
        UpdateCacheFor(base + name);
    } else if (ending == "\x1b") {
        PressDialogButton(ending);
    }
    return TreeCommandResult::Reload;
}

TreeCommandResult DeleteTreeDirectory(const TreeWindowState& state) {
    BeginCommand(state, kBarDelete, true);
    WaitButtonRelease();
    DrawDirectoryDialog();
    const Text selected = SelectedPath(state);
    if (IsRoot(selected)) {
        RefuseRoot("deleted");
        return TreeCommandResult::Redraw;
    }
    DrawDialogPrompt("Selected Directory To Delete.", 94);
    DrawLabelAtCell(selected.substr(0, kFieldWidth), kFieldRow, kFieldColumn, 0, 4);
    ShowPointer();
    Text ending;
    while (ending.empty()) {
        Text key = ReadKey();
        int x = 0, y = 0, buttons = 0;
        MouseState(x, y, buttons);
        if (buttons == 1) key = ButtonKeyAt(kDialogButtons, 2, x, y);
        if (key == "\r" || key == "\x1b") ending = key;
        UpdateClock();
    }
    HidePointer();
    PressDialogButton(ending);
    if (ending == "\r") {
        LogUserAction("User Deleted: " + selected);
        RemoveDirectory(selected);
        UpdateCacheFor(selected);
    }
    return TreeCommandResult::Reload;
}

namespace {

constexpr int kPageTreeLines = 57;

// Blanks up to the column (from 1) that the next character goes to.
void TabTo(Text& line, size_t column) {
    if (line.size() + 1 < column) line.resize(column - 1, ' ');
}

void PrintLineCRLF(const Text& line) { PrinterWrite(line + "\r\n"); }

Text Dashes() { return Text(79, '-'); }

// False when the printer is not ready: printing stops there.
bool PrintPageHead() {
    if (PrinterReady(1) == kFalse) return false;
    Text title = "Directory of: " + SlotDrive();
    TabTo(title, 56);
    title += "Directory Print Utility";
    PrinterWrite("\r\n\r\n" + title + "\r\n" + Dashes() + "\r\n");
    return true;
}

void PrintPageFoot(int page) {
    Text foot;
    TabTo(foot, 30);
    foot += "Page:" + SignedNumberText(page);
    TabTo(foot, 59);
    foot += "tavimora ZEPH " + VersionText();
    PrinterWrite(Dashes() + "\r\n" + foot + "\r\n\r\n\r\n\r\n");
}

}  // namespace

TreeCommandResult PrintDirectoryList(const TreeWindowState& state) {
    // a printer command (|lpr) takes the listing as one job, ended with the listing
    struct PrinterClosedAtEnd { ~PrinterClosedAtEnd() { ClosePrinter(); } } closeAtEnd;
    BeginCommand(state, kBarPrint, true);
    const DirectoryTreeData& tree = DirectoryTree();
    int page = 1, line = 1;
    if (!PrintPageHead()) return TreeCommandResult::Redraw;
    LogUserAction("User Printed Directory List");
    const int count = state.lineCount < tree.lineCount ? state.lineCount : tree.lineCount;
    for (int i = 1; i <= count; ++i) {
        PrintLineCRLF(tree.lines[i]);
        ++line;
        if (line == kPageTreeLines + 1 && i < count) {
            PrintPageFoot(page);
            ++page;
            if (!PrintPageHead()) return TreeCommandResult::Redraw;
            line = 1;
        }
    }
    for (; line <= kPageTreeLines; ++line) PrintLineCRLF("");
    PrintPageFoot(page);
    return TreeCommandResult::Reload;
}

TreeCommandResult SwitchDirectorySort(const TreeWindowState& state) {
    BeginCommand(state, kBarSort, false);
    TextArray options{"", " Turn Sorting ON  ", " Turn Sorting OFF "};
    int count = 2, chosen = 0;
    Text choice;
    PopupMenu(options, "Sort Directory", count, choice, chosen, 13, 48, 25);
    LoadFont(FontNumber());
    if (chosen != 1) return TreeCommandResult::Reload;
    if (count == 1) {
        LogUserAction("Turned Directory Sorting ON");
        WriteWholeFile("DIRSORT.DAT", SignedNumberText(0) + "\r\n");
    } else if (FileExists("DIRSORT.DAT") == kTrue) {
        LogUserAction("Turned Directory Sorting OFF");
        DeleteFile("DIRSORT.DAT");
    }
    ShowUpdatingNotice();
    if (SlotDrive() == "C:") {
        UpdateTreeFiles();
        LoadFont(FontNumber());
    }
    return TreeCommandResult::Reload;
}
