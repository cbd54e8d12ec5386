#include "fileops/dialog_frame.h"

#include "platform/input.h"

const Button kDialogEnter{{440, 220, 530, 250}, kGreyFramedButton, "Enter", 464, 232, 15, 9, 0, "\r", true, false};
const Button kDialogEsc{{440, 251, 530, 281}, kRedFramedButton, "Esc", 470, 263, 12, 10, 0, "\x1b", true, false};

void DrawDialogFrame() {
    DrawPanel(80, 200, 550, 301, kRedDialog);
    DrawPanel(430, 210, 540, 291, kButtonColumn);
    DrawButton(kDialogEnter, false);
    DrawButton(kDialogEsc, false);
}

int DialogButtonOfClick(int key) { return EditEndingOfClick(key, kDialogEnter, kDialogEsc); }

void ShowRefusal(const Text& message) {
    HidePointer();
    DrawPanel(80, 200, 550, 301, kRedDialog);
    DrawFontText(message, 170, 240, 2, 12, 9, 0, 0);
    ShowPointer();
    WaitTicks(30);
}
