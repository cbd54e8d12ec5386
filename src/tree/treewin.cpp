// The directory tree window: a 13-row scrolling list of the drawn tree with its command bar.
#include "tree/treewin.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/window_title.h"
#include "startup/settings.h"
#include "tree/dircmds.h"
#include "tree/dirtree.h"
#include "tree/treebar.h"
#include "tree/treenotice.h"
#include "ui/drawvga.h"
#include "ui/navstrip.h"
#include "ui/scroll_list.h"

const Text kCancelMark(1, char(254));

namespace {

constexpr int kPage = 13;
constexpr int kListTopRow = 7;
constexpr int kListColumn = 11;
constexpr int kLineWidth = 60;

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
            const Text key = list_.Pass();
            if (key == kEnterKey) return Open();
            if (key == kEscKey) {
                DrawTreeBarButton(bottom_, kBarEsc, true);
                return kCancelMark;
            }
            if (key.size() == 1) RunCommand(key[0]);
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
        list_.count = count_;
        list_.visible = visible_;
        list_.config.rows = {75, 95, 565, bottom_ * 16 - 17};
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
        const Text path = TreeLinePath(n);
        TitleNamesPath(SlotDrive() + (path.empty() ? Text("\\") : path));
    }

    Text Open() {
        DrawTreeBarButton(bottom_, kBarEnter, true);
        Text path = TreeLinePath(Selected());
        SlotMemory() = {true, SlotDrive(), count_, cursor_, top_};
        return path;
    }

    // The directory commands; true when one ran (the window has been set up afresh).
    bool RunCommand(char key) {
        const TreeCommandRow* command = TreeCommandFor(key);
        if (!command) return false;
        TreeCommandResult result = command->run(TreeWindowState{Selected(), count_, bottom_});
        if (result == TreeCommandResult::Reload) {
            LoadDirectoryTree(SlotDrive());
            ForgetTreeViewMemory();
        }
        SetUp();
        return true;
    }

    static ScrollListConfig ListConfig() {
        ScrollListConfig c;
        c.firstRow = kListTopRow;
        c.page = kPage;
        c.pagingFrom = kPage;
        c.homeEnd = true;
        return c;
    }
    ScrollList MakeList() {
        ScrollList list(ListConfig(), top_, cursor_);
        list.buttons = bar_;
        list.buttonCount = kTreeBarButtons;
        list.drawRows = [this] { DrawList(); };
        list.afterMove = [this](bool) {
            DrawList();
            ShowPointer();
            FlushKeyboardBuffer();
        };
        return list;
    }

    Text subtitle_;
    Button bar_[kTreeBarButtons];
    int count_ = 1, visible_ = 1, bottom_ = 8;
    int top_ = 1, cursor_ = 1;
    ScrollList list_ = MakeList();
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
