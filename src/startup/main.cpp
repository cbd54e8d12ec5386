// Program entry: settings, screen, font and pointer, then the dispatcher; leaving the drive
// choice restarts the program from its own executable.
#include "platform/input.h"
#include "startup/actlog.h"
#include "startup/builtins.h"
#include "startup/dispatcher.h"
#include "startup/settings.h"
#include "startup/title.h"
#include "platform/screen.h"
#include "ui/drawvga.h"
#include "ui/hooks.h"

int main() {
    ReadStartupSettings();
    SetWindowCloseHandler(LogOffAndExit);
    SetClockHook(UpdateClock);
    SetLogOffHook(LogOff);
    RegisterBuiltins();

    EnterGraphicsMode();
    SetColourScheme(Settings().colourScheme);
    LoadFont(FontNumber());
    int mousePresent = 0;
    ResetPointer(mousePresent);
    SetTextPointer(-2, -2);
    DrawTabButton(1);
    ShowPointer();

    MainDispatcher();
    RestartSelf();
}
