// The pop-up scrolling list shared by the option menu and the drive pick list.
#include "ui/poplist.h"

#include <algorithm>

#include "platform/input.h"
#include "startup/actlog.h"
#include "startup/title.h"
#include "ui/drawvga.h"

namespace {

const Text kEnter(1, '\r'), kEsc(1, '\x1b'), kTab(1, '\t');

// Where the main windows keep their "Tab" button; pop-ups answer clicks there too.
constexpr Rect kTabPlace{566, 21, 602, 44};

Button Make(int x1, int x2, int L, PanelColours colours, const char* caption, int cx, int cy,
            int colour, int advance, Text key, bool pressWaits, bool repeats) {
    return Button{{x1, 16 * L + 10, x2, 16 * L + 35}, colours, caption, cx, 16 * L + cy, colour,
                  advance, 0, std::move(key), pressWaits, repeats};
}

Text ItemText(const TextArray& items, int index, int width) {
    Text t = index >= 1 && index < static_cast<int>(items.size()) ? items[index] : Text();
    if (static_cast<int>(t.size()) < width) t.append(width - t.size(), ' ');
    return t;
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

struct PopList {
    const PopListLayout& layout;
    const TextArray& items;
    int width;
    PopListGeometry g;
    PopListView view;
    Button buttons[kPopListMaxButtons];
    int buttonCount = 0;

    const Button* Find(const Text& key) const { return ButtonForKey(buttons, buttonCount, key); }
    bool Inside(const Text& key, int x, int y) const {
        const Button* b = Find(key);
        return b && StrictlyInside(b->box, x, y);
    }

    void DrawRows() const {
        for (int i = 1; i <= view.visible; ++i)
            DrawLabelAtCell(ItemText(items, view.top + i - 1, width), layout.row + i - 1,
                            layout.col + 1, 7, 0);
        if (view.cursor >= 1 && view.cursor <= view.visible)
            DrawLabelAtCell(ItemText(items, view.Highlighted(), width),
                            layout.row + view.cursor - 1, layout.col + 1, 7, 4);
    }
    void DrawButtonsRaised() const {
        for (int i = 0; i < buttonCount; ++i) DrawButton(buttons[i], false);
    }
    void PressFeedback(const Text& key) const {
        if (const Button* b = Find(key)) DrawButton(*b, true);
    }

    void StepDown() {
        HidePointer();
        PressFeedback(ExtendedKey(kScanDown));
        if (view.StepDown()) DrawRows();
        DrawButtonsRaised();
        ShowPointer();
    }
    void StepUp() {
        HidePointer();
        PressFeedback(ExtendedKey(kScanUp));
        if (view.StepUp()) DrawRows();
        DrawButtonsRaised();
        ShowPointer();
    }
    void Page(bool down) {
        HidePointer();
        PressFeedback(ExtendedKey(down ? kScanPgDn : kScanPgUp));
        if (down)
            view.PageDown(layout.pageSize);
        else
            view.PageUp(layout.pageSize);
        DrawRows();
        DrawButtonsRaised();
        ShowPointer();
    }
};

}  // namespace

bool PopListView::StepDown() {
    ++cursor;
    if (cursor > visible) {
        ++top;
        cursor = visible;
    }
    if (top + visible - 1 > count) {
        --top;
        cursor = visible;
        return false;
    }
    return true;
}

bool PopListView::StepUp() {
    --cursor;
    if (cursor < 1) {
        --top;
        cursor = 1;
    }
    if (top < 1) {
        top = 1;
        cursor = 1;
        return false;
    }
    return true;
}

void PopListView::PageDown(int page) {
    top += page;
    if (top + page > count) {
        top = std::max(count - page + 1, 1);
        cursor = visible;
    }
}

void PopListView::PageUp(int page) {
    top -= page;
    if (top < 1) {
        top = 1;
        cursor = 1;
    }
}

PopListGeometry PopListGeometryFor(const PopListLayout& layout, int width, int count) {
    PopListGeometry g;
    g.X = 8 * layout.col;
    g.width = width;
    g.visible = std::max(0, std::min(count, layout.lastRow - layout.row));
    g.L = layout.row + g.visible;
    return g;
}

int MenuButtons(int X, int L, Button out[kPopListMaxButtons]) {
    out[0] = Make(X - 5, X + 12, L, kGreyButton, "\x18", X - 1, 19, 15, 7, ExtendedKey(kScanUp), false, true);
    out[1] = Make(X + 13, X + 30, L, kGreyButton, "\x19", X + 17, 19, 15, 7, ExtendedKey(kScanDown), false, true);
    out[2] = Make(X + 31, X + 56, L, kGreenButton, "_/", X + 36, 19, 10, 7, kEnter, true, false);
    out[3] = Make(X + 57, X + 87, L, kRedButton, "Esc", X + 61, 18, 12, 7, kEsc, true, false);
    return 4;
}

int DrivePickButtons(int X, int L, Button out[kPopListMaxButtons]) {
    out[0] = Make(X - 5, X + 12, L, kGreyButton, "\x18", X - 1, 19, 15, 8, ExtendedKey(kScanUp), false, true);
    out[1] = Make(X + 13, X + 30, L, kGreyButton, "\x19", X + 17, 19, 15, 8, ExtendedKey(kScanDown), false, true);
    out[2] = Make(X + 31, X + 71, L, kGreyButton, "PgUp", X + 35, 18, 15, 8, ExtendedKey(kScanPgUp), false, true);
    out[3] = Make(X + 72, X + 112, L, kGreyButton, "PgDn", X + 76, 18, 15, 8, ExtendedKey(kScanPgDn), false, true);
    out[4] = Make(X + 113, X + 138, L, kGreenButton, "_/", X + 118, 18, 10, 8, kEnter, true, false);
    out[5] = Make(X + 139, X + 169, L, kRedButton, "Esc", X + 143, 18, 12, 7, kEsc, true, false);
    return 6;
}

PopListResult RunPopList(const PopListLayout& layout, const TextArray& items, int count, int width,
                         const Text& title,
                         int (*buttonsFor)(int X, int L, Button out[kPopListMaxButtons])) {
    PopList list{layout, items, width, PopListGeometryFor(layout, width, count), {}, {}, 0};
    const PopListGeometry& g = list.g;
    list.view.count = count;
    list.view.visible = g.visible;
    list.buttonCount = buttonsFor(g.X, g.L, list.buttons);
    const int right = 8 * (layout.col + width);
    const bool isLong = layout.pageSize > 0 && count > layout.longCount;

    // Narrow options leave the button row, and a long title or option leaves its label, wider
    // than the body; the saved rectangle covers them as well, so that all is put back.
    int saveRight = std::max(right + 25, g.X + layout.buttonPanelRight + 6);
    saveRight = std::max(saveRight, g.X + 8 * static_cast<int>(title.size()));
    for (int i = 1; i <= count && i < static_cast<int>(items.size()); ++i)
        saveRight = std::max(saveRight, g.X + 8 * static_cast<int>(items[i].size()));

    HidePointer();
    SavedRegion saved = SaveScreenRegion(g.X - 16, 16 * layout.row - 51, saveRight, 16 * g.L + 55);
    DrawPanel(g.X - 15, 16 * layout.row - 50, right + 15, 16 * g.L - 1, kBlackRedWindow);
    DrawPanel(g.X - 15, 16 * g.L, g.X + layout.buttonPanelRight, 16 * g.L + 45, kBlackBlueWindow);
    DrawLabelAt(title, g.X, 16 * layout.row - 37, 9, 0);
    if (layout.resetPointer) {
        int present = 0;
        ResetPointer(present);
        SetTextPointer(-2, -2);
    }
    list.DrawRows();
    list.DrawButtonsRaised();
    ShowPointer();
    FlushKeyboardBuffer();

    RepeatTimer repeat;
    repeat.slowWaitTicks = layout.repeatWaitTicks;
    const Text up = ExtendedKey(kScanUp), down = ExtendedKey(kScanDown);
    const Text pgUp = ExtendedKey(kScanPgUp), pgDn = ExtendedKey(kScanPgDn);

    for (;;) {
        Text key = ReadKey();
        int x = 0, y = 0, mouseButtons = 0;
        MouseState(x, y, mouseButtons);
        bool held = false;  // a repeating button is held in this pass
        if (mouseButtons == 1) {
            if (StrictlyInside(kTabPlace, x, y)) {
                // a long list answers there with End, which it does not handle
                key = isLong ? ExtendedKey(kScanEnd) : kTab;
            } else if (isLong && (list.Inside(pgDn, x, y) || list.Inside(pgUp, x, y))) {
                held = true;
                repeat.Step();
                list.Page(list.Inside(pgDn, x, y));
            } else if (g.X - 5 < x && x < right + 5 && 16 * layout.row - 17 < y &&
                       y < 16 * g.L - layout.clickBottomInset) {
                list.view.cursor = y / 16 - layout.row + 2;
                HidePointer();
                list.DrawRows();
                ShowPointer();
                WaitButtonRelease();
                key = kEnter;
            } else if (list.Inside(kEsc, x, y)) {
                key = kEsc;
            } else if (list.Inside(kEnter, x, y)) {
                key = kEnter;
            } else if (list.Inside(up, x, y)) {
                held = true;
                repeat.Step();
                list.StepUp();
            } else if (list.Inside(down, x, y)) {
                held = true;
                repeat.Step();
                list.StepDown();
            }
        }
        if (!held) repeat.Reset();

        if (key == kEnter && count >= 1) {
            HidePointer();
            list.PressFeedback(kEnter);
            RestoreScreenRegion(saved);
            return {PopListResult::Chosen, list.view.Highlighted()};
        } else if (key == kEsc) {
            HidePointer();
            list.PressFeedback(kEsc);
            RestoreScreenRegion(saved);
            return {PopListResult::Cancelled, 0};
        } else if (isLong && (key == pgDn || key == pgUp)) {
            list.Page(key == pgDn);
        } else if (key == down) {
            list.StepDown();
        } else if (key == up) {
            list.StepUp();
        } else {
            if (key == kTab) {
                HidePointer();
                LogOff();
            }
            UpdateClock();
            if (layout.letterPick && key.size() == 1) {
                for (int i = 1; i <= count; ++i) {
                    Text item = ItemText(items, i, 0);
                    if (!item.empty() && UpperAscii(key[0]) == item[0]) {
                        HidePointer();
                        RestoreScreenRegion(saved);
                        return {PopListResult::Letter, i};
                    }
                }
            }
        }
    }
}
