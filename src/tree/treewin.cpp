// The directory tree window: a 13-row scrolling list of the drawn tree with its command bar.
#include "tree/treewin.h"

#include <algorithm>

#include "platform/input.h"
#include "startup/actlog.h"
#include "startup/settings.h"
#include "startup/title.h"
#include "tree/dircmds.h"
#include "tree/dirtree.h"
#include "tree/treebar.h"
#include "tree/treenotice.h"
#include "ui/drawvga.h"
#include "ui/navstrip.h"

const Text kCancelMark(1, char(254));

namespace {

constexpr int kPage = 13;
constexpr int kListTopRow = 7;
constexpr int kListColumn = 11;
constexpr int kLineWidth = 60;
constexpr Rect kTabButton{566, 21, 602, 44};

// One per drive slot; used only while the slot's drive and tree size are unchanged, so a
// changed tree never puts the cursor on a wrong line.
struct TreeViewMemory {
    bool valid = false;
    Text drive;
    int lineCount = 0;
    int cursorRow = 1;
    int topLine = 1;
};
TreeViewMemory g_memory[2];

TreeViewMemory& SlotMemory() { return g_memory[static_cast<int>(ActiveSlot())]; }

class TreeWindow {
public:
    explicit TreeWindow(const Text& subtitle) : subtitle_(subtitle) {}

    // Runs until a directory is opened (its path) or the window is left (kCancelMark).
    Text Run() {
        SetUp();
        for (;;) {
            Text key = ReadKey();
            int x = 0, y = 0, buttons = 0;
            MouseState(x, y, buttons);
            if (buttons == 1) {
                bool moved = false;
                key = KeyFromPointer(key, x, y, moved);
                if (moved) continue;
            }
            repeat_.Reset();

            if (key == "\r") return Open();
            if (key == "\x1b") {
                DrawTreeBarButton(bottom_, kBarEsc, true);
                return kCancelMark;
            }
            if (key.size() == 2 && key[0] == '\0') {
                int scan = static_cast<unsigned char>(key[1]);
                bool paging = scan == kScanPgDn || scan == kScanPgUp || scan == kScanEnd ||
                              scan == kScanHome;
                if ((paging && count_ >= kPage) || scan == kScanDown || scan == kScanUp) Move(scan);
            } else if (key.size() == 1 && RunCommand(key[0])) {
                continue;
            }
            UpdateClock();
            if (key == "\t") {
                HidePointer();
                LogOff();
            }
        }
    }

private:
    int Selected() const { return top_ + cursor_ - 1; }

    void SetUp() {
        DirectoryTreeData& tree = DirectoryTree();
        if (tree.lineCount < 1) {  // a tree always has its root line
            tree.lines[1] = RootTreeLine();
            tree.lineCount = 1;
        }
        count_ = tree.lineCount;
        visible_ = std::min(count_, kPage);
        bottom_ = std::min(count_ + 7, 20);
        HidePointer();
        DrawTabButton(1);
        FillBox(39, 49, 606, 388, 9);
        DrawPanel(65, 62, 575, bottom_ * 16 - 2, kBlackRedWindow);
        DrawPanel(65, bottom_ * 16 - 1, 595, bottom_ * 16 + 45, kBlackBlueWindow);
        DrawLabelAt("Directory List.  Drive " + SlotDrive(), 80, 75, 3, 0);
        DrawLabelAt(subtitle_, 304, 75, 14, 0);
        int present = 0;
        ResetPointer(present);
        cursor_ = 1;
        top_ = 1;
        const TreeViewMemory& memory = SlotMemory();
        if (memory.valid && memory.drive == SlotDrive() && memory.lineCount == count_) {
            cursor_ = memory.cursorRow;
            top_ = memory.topLine;
        }
        LoadFont(FontNumber());
        TreeCommandBar(bottom_, bar_);
        NavButtonStrip(10, bottom_);
        for (int i = kBarRename; i <= kBarSort; ++i) DrawButton(bar_[i], false);
        DrawList();
        ShowPointer();
        FlushKeyboardBuffer();
    }

    void DrawList() {
        const DirectoryTreeData& tree = DirectoryTree();
        for (int i = 1; i <= visible_; ++i) {
            int n = top_ + i - 1;
            Text line = n >= 1 && n <= count_ ? tree.lines[n] : Text();
            line.resize(kLineWidth, ' ');
            DrawCellText(line, kListTopRow - 1 + i, kListColumn, 7, 0);
        }
        int n = Selected();
        Text selected = n >= 1 && n <= count_ ? tree.lines[n] : Text();
        if (selected.size() > size_t(kLineWidth)) selected.resize(kLineWidth);
        DrawCellText(selected, kListTopRow - 1 + cursor_, kListColumn, 7, 4);
    }

    // A left click becomes a key; a held repeating button moves at once (moved = true).
    Text KeyFromPointer(const Text& key, int x, int y, bool& moved) {
        if (StrictlyInside(kTabButton, x, y)) return "\t";
        int index = -1;
        for (int i = 0; i < kTreeBarButtons; ++i)
            if (StrictlyInside(bar_[i].box, x, y)) index = i;
        if (count_ >= kPage) {
            if (index == kBarHome || index == kBarEnd) return bar_[index].key;
            if (index == kBarPgDn || index == kBarPgUp) {
                RepeatMove(index == kBarPgDn ? kScanPgDn : kScanPgUp);
                moved = true;
                return "";
            }
        }
        if (75 < x && x < 565 && 95 < y && y < bottom_ * 16 - 17) {
            cursor_ = std::clamp(y / 16 - 5, 1, visible_);
            HidePointer();
            DrawList();
            ShowPointer();
            WaitButtonRelease();
            return "\r";
        }
        switch (index) {
            case kBarSort: case kBarPrint: case kBarRename: case kBarCreate: case kBarDelete:
            case kBarEsc: case kBarEnter:
                return bar_[index].key;
            case kBarUp: case kBarDown:
                RepeatMove(index == kBarUp ? kScanUp : kScanDown);
                moved = true;
                return "";
            default:
                return key;
        }
    }

    // Held, a repeating button moves twice about a quarter of a second apart, then continuously.
    void RepeatMove(int scan) {
        repeat_.slowWaitTicks = 5;
        repeat_.Step();
        Move(scan);
    }

    void Move(int scan) {
        int index = kBarUp;
        switch (scan) {
            case kScanUp: index = kBarUp; break;
            case kScanDown: index = kBarDown; break;
            case kScanPgUp: index = kBarPgUp; break;
            case kScanPgDn: index = kBarPgDn; break;
            case kScanHome: index = kBarHome; break;
            case kScanEnd: index = kBarEnd; break;
        }
        HidePointer();
        DrawButton(bar_[index], true);
        switch (scan) {
            case kScanUp:
                if (--cursor_ < 1) {
                    --top_;
                    cursor_ = 1;
                    if (top_ < 1) top_ = 1;
                }
                break;
            case kScanDown:
                if (++cursor_ > visible_) {
                    ++top_;
                    cursor_ = visible_;
                    if (top_ + visible_ - 1 > count_) --top_;
                }
                break;
            case kScanPgUp:
                top_ -= kPage;
                if (top_ < 1) {
                    top_ = 1;
                    cursor_ = 1;
                }
                break;
            case kScanPgDn:
                top_ += kPage;
                if (top_ + kPage > count_) {
                    top_ = count_ - 12;
                    cursor_ = std::min(cursor_ + 12, kPage);
                }
                break;
            case kScanHome:
                top_ = 1;
                cursor_ = 1;
                break;
            case kScanEnd:
                top_ = count_ - 12;
                cursor_ = std::min(cursor_ + 12, kPage);
                break;
        }
        DrawButton(bar_[index], false);
        DrawList();
        ShowPointer();
        FlushKeyboardBuffer();
    }

    Text Open() {
        DrawTreeBarButton(bottom_, kBarEnter, true);
        Text path = TreeLinePath(Selected());
        SlotMemory() = {true, SlotDrive(), count_, cursor_, top_};
        return path;
    }

    // The directory commands; true when one ran (the window has been set up afresh).
    bool RunCommand(char key) {
        if (key >= 'a' && key <= 'z') key = char(key - 32);
        TreeCommandResult (*command)(const TreeWindowState&) = nullptr;
        switch (key) {
            case 'S': command = SwitchDirectorySort; break;
            case 'P': command = PrintDirectoryList; break;
            case 'R': command = RenameTreeDirectory; break;
            case 'C': command = CreateTreeDirectory; break;
            case 'D': command = DeleteTreeDirectory; break;
            default: return false;
        }
        TreeCommandResult result = command(TreeWindowState{Selected(), count_, bottom_});
        if (result == TreeCommandResult::Reload) {
            LoadDirectoryTree(SlotDrive());
            ForgetTreeViewMemory();
        }
        SetUp();
        return true;
    }

    Text subtitle_;
    Button bar_[kTreeBarButtons];
    RepeatTimer repeat_;
    int count_ = 1, visible_ = 1, bottom_ = 8;
    int top_ = 1, cursor_ = 1;
};

}  // namespace

void ShowDirectoryTree(Text& text) {
    NoticeShortenedTree();
    TreeWindow window(text);
    text = window.Run();
}

void ForgetTreeViewMemory() {
    g_memory[0].valid = false;
    g_memory[1].valid = false;
}
