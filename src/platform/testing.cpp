#include "platform/testing.h"

#include "platform/screen/display.h"
#include "platform/screen/display_headless.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/screen/mouse.h"
#include "platform/screen.h"
#include "platform/screen/text_screen.h"

namespace platformtest {

void UseHeadlessScript(const std::vector<std::string>& lines) {
    SetUseVirtualClock(true);
    SetVirtualClockTo({2000, 1, 1, 0, 0, 0});
    InstallDisplayBackend(CreateHeadlessBackendFromLines(lines, "test script"), true);
    SetCloseReturnsForTests(true);
    SetWindowCloseHandler(nullptr);
    ClearTypedKeys();
    ResetMouseModel();
    EnterGraphicsMode();
    TextScreenState& text = TheTextScreen();
    ClearTextScreen(text);
    text.attribute = kDefaultTextAttribute;
    text.cursorVisible = true;
}

int PresentationCount() { return DisplayPresentationCount(); }
int CloseRequests() { return DisplayCloseRequests(); }

const uint8_t* LastPresentedFrame() {
    auto* headless = dynamic_cast<HeadlessBackend*>(DisplayIfOpen());
    return headless ? headless->LastFrame() : nullptr;
}

bool LastPresentedPointerVisible() {
    auto* headless = dynamic_cast<HeadlessBackend*>(DisplayIfOpen());
    return headless && headless->LastPointer().visible;
}

VirtualClockValue VirtualClock() { return GetVirtualClock(); }

void SetVirtualClockTime(int year, int month, int day, int hour, int minute, int second) {
    SetVirtualClockTo({year, month, day, hour, minute, second});
}

}  // namespace platformtest
