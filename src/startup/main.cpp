// Program entry: settings, screen, font and pointer, then the dispatcher; leaving the drive
// choice restarts the program from its own executable.
#include "platform/errors.h"
#include "platform/fatal_screen.h"
#include "platform/input.h"
#include "platform/programs.h"
#include "platform/programs_dat.h"
#include "startup/actlog.h"
#include "startup/builtins.h"
#include "startup/dispatcher.h"
#include "startup/settings.h"
#include "startup/title.h"
#include "startup/usage.h"
#include "platform/screen.h"
#include "ui/drawvga.h"
#include "ui/hooks.h"

int main(int argc, char** argv) {
    // The restart starts the executable again without arguments, so only a user gives any.
    switch (ParseCommandLine(argc, argv)) {
    case CommandLine::Help: EndWithText(0, HelpText());
    case CommandLine::Version: EndWithText(0, VersionMessage());
    case CommandLine::Bad: EndWithText(2, UsageText() + "Try 'korvedil --help' for more.\n");
    case CommandLine::Run: break;
    }
    SetFatalErrorScreen(ShowFatalErrorScreen);
    ReadStartupSettings();
    LoadProgramsDat();  // a bad line stops the program now, not in the middle of the user's work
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
