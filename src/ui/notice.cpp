#include "ui/notice.h"

#include "platform/input.h"
#include "ui/drawvga.h"

void ShowLimitNotice(const Text& message) {
    HidePointer();
    DrawPanel(90, 200, 560, 300, kRedDialog);
    DrawFontText(message, 110, 240, 2, 12, 9, 0, 0);
    WaitTicks(40);
}
