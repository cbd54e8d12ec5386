#include "fileops/opbutton.h"

#include "platform/input.h"
#include "startup/title.h"
#include "ui/scrollin.h"

void DrawOpButton(const OpButton& b, bool pressed) {
    DrawPanel(b.box.x1, b.box.y1, b.box.x2, b.box.y2, pressed ? b.pressed : b.raised);
    DrawFontText(b.caption, b.captionX, b.captionY, b.size, b.colour, b.advance, b.underlineFirst,
                 pressed ? 1 : 0);
}

void DrawOpButtonHidden(const OpButton& b, bool pressed) {
    HidePointer();
    DrawOpButton(b, pressed);
    ShowPointer();
}

bool LeftClickIn(const Rect& r, int x, int y, int buttons) {
    return buttons == 1 && StrictlyInside(r, x, y);
}

Text PollKeyOrHit(const HitKey* hits, int count) {
    UpdateClock();
    Text key = ReadKey();
    if (!key.empty()) return key;
    int x = 0, y = 0, buttons = 0;
    MouseState(x, y, buttons);
    for (int i = 0; i < count; ++i)
        if (LeftClickIn(hits[i].box, x, y, buttons)) return hits[i].key;
    return {};
}

int FirstMarkedIndex(const FileList& list) {
    for (int i = 1; i <= list.count && i < static_cast<int>(list.tags.size()); ++i)
        if (list.tags[i] == "*") return i;
    return 0;
}

int TargetFileIndex(const FileList& list, int cursorIndex) {
    if (int marked = FirstMarkedIndex(list)) return marked;
    if (cursorIndex >= 1 && cursorIndex <= list.count &&
        cursorIndex < static_cast<int>(list.entries.size()))
        return cursorIndex;
    return 0;
}

bool EndsWith3(const Text& name, const char* extension) {
    return name.size() >= 3 && name.compare(name.size() - 3, 3, extension) == 0;
}

void ShowRefusal(const Text& message) {
    HidePointer();
    DrawPanel(80, 200, 550, 301, kRedDialog);
    DrawFontText(message, 170, 240, 2, 12, 9, 0, 0);
    ShowPointer();
    WaitTicks(30);
}

const OpButton kDialogEnter{{440, 220, 530, 250}, kGreyFramedButton, Pressed(kGreyFramedButton),
                            "Enter", 464, 232, 1, 15, 9, 0};
const OpButton kDialogEsc{{440, 251, 530, 281}, kRedFramedButton, Pressed(kRedFramedButton),
                          "Esc", 470, 263, 1, 12, 10, 0};

void DrawDialogFrame() {
    DrawPanel(80, 200, 550, 301, kRedDialog);
    DrawPanel(430, 210, 540, 291, kButtonColumn);
    DrawOpButton(kDialogEnter, false);
    DrawOpButton(kDialogEsc, false);
}

int DialogButtonOfClick(int key) {
    if (key != kEditClickOutside) return key;
    int x = 0, y = 0, buttons = 0;
    MouseState(x, y, buttons);
    if (StrictlyInside(kDialogEsc.box, x, y)) return 27;
    if (StrictlyInside(kDialogEnter.box, x, y)) return 13;
    return key;
}
