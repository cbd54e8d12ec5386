#include "platform/screen/mouse.h"

#include "platform/screen/display.h"
#include "platform/input.h"
#include "platform/screen.h"

MouseModel& Mouse() {
    static MouseModel mouse;
    return mouse;
}

void ResetMouseModel() { Mouse() = MouseModel{}; }

int MouseWheel() {
    const int notches = Mouse().wheelNotches;
    Mouse().wheelNotches = 0;
    return notches;
}

void ResetPointer(int& present) {
    MouseModel& m = Mouse();
    m.counter = -1;
    m.x = kScreenWidth / 2;
    m.y = kScreenHeight / 2;
    present = kTrue;  // a window or the script always provides a mouse
    if (DisplayBackend* display = DisplayIfOpen()) display->WarpPointer(m.x, m.y);
}

void ShowPointer() {
    if (Mouse().counter < 0) ++Mouse().counter;
}

void HidePointer() { --Mouse().counter; }

void SetTextPointer(int screenValue, int cursorValue) {
    Mouse().textScreenMask = screenValue;
    Mouse().textCursorMask = cursorValue;
}
