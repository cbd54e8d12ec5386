#include "platform/fatal_screen.h"

#include <cstdio>
#include <cstdlib>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/screen.h"

namespace {

[[noreturn]] void EndAfterFatalError() {
    std::fflush(nullptr);
    if (DisplayBackend* display = DisplayIfOpen()) display->Shutdown();
    std::exit(1);
}

}  // namespace

void ShowFatalErrorScreen(const std::string& message) {
    // Closing the window now ends the program as the key does, without the log-off.
    SetWindowCloseHandler(EndAfterFatalError);
    ActiveDisplay();  // a display that cannot be opened ends the program with its own message
    Mouse().counter = -1;  // no pointer over the message
    EnterTextMode();
    PrintLine(message);
    PrintLine("");
    PrintText("Press any key");
    ClearTypedKeys();
    while (ReadKey().empty()) {
    }
    EndAfterFatalError();
}
