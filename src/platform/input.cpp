// Reading keys and the mouse: presentation of changed screens, the host event pump, and the
// rules by which an input script is fed to the program's polling loops.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/display_headless.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "platform/system_fonts.h"
#include "platform/text_screen.h"

namespace {

constexpr int kIdleWaitMs = 10;
// A loop that reads only one of keys and mouse for this many polls in a row is a loop that
// waits for that one (a button release, a key); the script then goes on past the other kind.
constexpr int kOneSidedPolls = 3;
// Mouse reads in a row, with no button held, after which a loop counts as reading only the mouse.
constexpr int kMouseOnlyLoopPolls = 4;

enum class PollKind { Key, Mouse };

struct DisplayCore {
    std::unique_ptr<DisplayBackend> backend;
    bool kindDecided = false;
    bool headless = false;
    void (*closeHandler)() = nullptr;
    bool closeReturns = false;  // tests
    bool closing = false;
    int closeRequests = 0;

    // what was presented last
    bool presented = false;
    bool presentedText = false;
    std::vector<uint8_t> frame = std::vector<uint8_t>(size_t(kScreenWidth) * kScreenHeight);
    TextScreenState text;
    PointerState pointer;
    std::vector<uint8_t> composed = std::vector<uint8_t>(size_t(kScreenWidth) * kScreenHeight);
    int presentations = 0;

    int keyPollsInRow = 0, mousePollsInRow = 0;
    bool lastKeyReadGotKey = false;  // the pass's key is still being acted on
    int keyPollsWhileClickPending = 0;
    int pollsWhileWheelPending = 0;
};

DisplayCore& Core() {
    static DisplayCore core;
    return core;
}

void DecideKind() {
    DisplayCore& c = Core();
    if (c.kindDecided) return;
    c.kindDecided = true;
    const char* kind = getenv("KORVEDIL_DISPLAY");
    std::string k = kind ? kind : "";
    if (k == "headless") c.headless = true;
    else if (!k.empty() && k != "sdl") FatalError("KORVEDIL_DISPLAY", "must be \"sdl\" or \"headless\"");
}

PointerState CurrentPointer() {
    const MouseModel& m = Mouse();
    PointerState p;
    if (m.counter != 0) return p;  // a hidden pointer's moves change nothing on the screen
    p.visible = true;
    p.x = m.x;
    p.y = m.y;
    if (InTextMode()) {
        int col = m.x / 8, row = (m.y - kTextTop) / 16;
        row = row < 0 ? 0 : row >= kTextRows ? kTextRows - 1 : row;
        const TextCell& cell = TheTextScreen().cells[row * kTextColumns + col];
        p.textCell = true;
        p.cellX = col * 8;
        p.cellY = kTextTop + row * 16;
        p.cellForeground = cell.attribute & 15;
        p.cellBackground = (cell.attribute >> 4) & 15;
    }
    return p;
}

bool SameText(const TextScreenState& a, const TextScreenState& b) {
    return a.row == b.row && a.column == b.column && a.cursorVisible == b.cursorVisible &&
           memcmp(a.cells, b.cells, sizeof a.cells) == 0;
}

void HandleEvent(const InputEvent& e) {
    MouseModel& m = Mouse();
    auto clampX = [](int v) { return v < 0 ? 0 : v >= kScreenWidth ? kScreenWidth - 1 : v; };
    auto clampY = [](int v) { return v < 0 ? 0 : v >= kScreenHeight ? kScreenHeight - 1 : v; };
    switch (e.kind) {
    case InputKind::Key: PushTypedKey(e.key); break;  // a full buffer drops the key, as on the PC
    case InputKind::Motion:
        m.x = clampX(e.x);
        m.y = clampY(e.y);
        break;
    case InputKind::ButtonDown:
        m.buttons |= e.button;
        if (e.button == 1) m.pressUnread = true;
        break;
    case InputKind::ButtonUp:
        m.buttons &= ~e.button;
        // a quick tap, down and up between two reads, is still seen once as a click
        if (e.button == 1 && m.pressUnread) {
            m.clickPending = true;
            Core().keyPollsWhileClickPending = 0;
        }
        break;
    case InputKind::Click:
        m.x = clampX(e.x);
        m.y = clampY(e.y);
        m.clickPending = true;
        Core().keyPollsWhileClickPending = 0;
        break;
    case InputKind::Close: WindowCloseRequested(); break;
    case InputKind::Wheel:
        m.wheelNotches += e.wheel;
        Core().pollsWhileWheelPending = 0;
        break;
    }
}

// One command of the script, when nothing the program has not yet seen is pending.
void PollScript(ScriptedInput& script, PollKind kind) {
    DisplayCore& c = Core();
    MouseModel& m = Mouse();
    bool mouseOnlyLoop = kind == PollKind::Mouse && c.mousePollsInRow >= kOneSidedPolls;
    if (TypedKeyCount() > 0 && !mouseOnlyLoop) return;
    // a list takes the wheel in the pass that saw it turn; a loop without a list never does
    if (m.wheelNotches != 0) {
        if (++c.pollsWhileWheelPending < kOneSidedPolls) return;
        m.wheelNotches = 0;
    }
    if (m.clickPending) {
        if (kind != PollKind::Key || ++c.keyPollsWhileClickPending < kOneSidedPolls) return;
        m.clickPending = false;  // a loop that never reads the mouse missed the click
    }
    if (script.AtEnd()) {
        WindowCloseRequested();
        return;
    }
    // keys wait for a key read, so that no key is lost to the flush of the next screen
    if (kind == PollKind::Mouse && script.NextIsKey() && !mouseOnlyLoop) return;
    static const bool trace = getenv("KORVEDIL_SCRIPT_TRACE") != nullptr;
    if (trace) fprintf(stderr, "script: line %d at a %s read\n", script.NextLine(), kind == PollKind::Key ? "key" : "mouse");
    InputEvent e;
    if (script.Step(e)) HandleEvent(e);
}

void DrainHostEvents(DisplayBackend& d, bool mayWait) {
    InputEvent e;
    // one wait returns at once when events are queued, so it also serves as the first fetch
    if (d.PollEvent(e, mayWait && TypedKeyCount() == 0 ? kIdleWaitMs : 0)) {
        HandleEvent(e);
        while (d.PollEvent(e, 0)) HandleEvent(e);
    }
}

void Poll(PollKind kind, bool mayWait) {
    DisplayBackend& d = ActiveDisplay();
    if (ScriptedInput* script = d.Script()) PollScript(*script, kind);
    else DrainHostEvents(d, mayWait);
}

}  // namespace

bool HeadlessDisplaySelected() {
    DecideKind();
    return Core().headless;
}

DisplayBackend& ActiveDisplay() {
    DisplayCore& c = Core();
    if (!c.backend) {
        if (HeadlessDisplaySelected()) {
            const char* script = getenv("KORVEDIL_SCRIPT");
            c.backend = CreateHeadlessBackend(script ? script : "");
        } else {
            c.backend = CreateSdlBackend();
        }
    }
    return *c.backend;
}

DisplayBackend* DisplayIfOpen() { return Core().backend.get(); }

bool PresentIfChanged() {
    DisplayCore& c = Core();
    DisplayBackend& d = ActiveDisplay();
    PointerState pointer = CurrentPointer();
    bool text = InTextMode();
    bool changed = !c.presented || text != c.presentedText || !(pointer == c.pointer) || d.NeedsRepresent();
    if (!changed && text) changed = !SameText(TheTextScreen(), c.text);
    if (!changed && !text) {
        const uint8_t* touched = FramebufferIfTouched();
        changed = touched && memcmp(c.frame.data(), touched, c.frame.size()) != 0;
    }
    if (!changed) return false;
    c.presented = true;
    c.presentedText = text;
    c.pointer = pointer;
    const uint8_t* frame;
    if (text) {
        c.text = TheTextScreen();
        RenderTextScreen(c.text, SystemFont8x16(), c.composed.data());
        frame = c.composed.data();
    } else {
        memcpy(c.frame.data(), Framebuffer(), c.frame.size());
        FramebufferIfTouched();  // what was just copied is what is presented
        frame = c.frame.data();
    }
    d.Present(frame, pointer);
    ++c.presentations;
    return true;
}

void PresentPointerIfChanged() {
    DisplayCore& c = Core();
    if (!c.presented || !(CurrentPointer() == c.pointer)) PresentIfChanged();
}

void PumpInputFor(int milliseconds) {
    DisplayBackend& d = ActiveDisplay();
    PresentIfChanged();
    if (d.Script() || milliseconds <= 0) return;
    InputEvent e;
    if (d.PollEvent(e, milliseconds)) {
        HandleEvent(e);
        while (d.PollEvent(e, 0)) HandleEvent(e);
    }
}

Text ReadKey() {
    DisplayCore& c = Core();
    ++c.keyPollsInRow;
    c.mousePollsInRow = 0;
    // A loop that drew since its last read is busy working (a copy, a print) and polls only to
    // see an Esc; only an idle loop, whose screen stands still, waits for an event.
    bool drew = PresentIfChanged();
    Poll(PollKind::Key, !drew);
    Text key;
    PopTypedKey(key);
    c.lastKeyReadGotKey = !key.empty();
    return key;
}

// While a loop acts on the key its last key read returned (its own mouse read of that pass, the
// quick look of a pressed caption), the script waits, so a `shot` after a key shows what the
// key did. A held button's release and a loop that reads only the mouse are still fed.
bool ScriptMayFeedMouseRead() {
    const DisplayCore& c = Core();
    return !c.lastKeyReadGotKey || Mouse().buttons != 0 || c.mousePollsInRow >= kMouseOnlyLoopPolls;
}

void MouseState(int& x, int& y, int& buttons) {
    DisplayCore& c = Core();
    ++c.mousePollsInRow;
    bool followsKeyRead = c.keyPollsInRow > 0;
    c.keyPollsInRow = 0;
    // Loops draw after reading the mouse and before reading the next key, and the key read has
    // just compared the frame; comparing it again here only costs time in idle loops. A scripted
    // run compares anyway, since a `shot` taken by this read must show the latest frame.
    bool scripted = ActiveDisplay().Script() != nullptr;
    if (followsKeyRead && !scripted) PresentPointerIfChanged();
    else PresentIfChanged();
    MouseModel& m = Mouse();
    // The key read has just fetched the host's events. A loop that reads only the mouse
    // (waiting for a release) waits for events too, so that it does not spin.
    if (!m.clickPending && (scripted ? ScriptMayFeedMouseRead() : !followsKeyRead))
        Poll(PollKind::Mouse, c.mousePollsInRow >= 2);
    x = m.x;
    y = m.y;
    buttons = m.buttons;
    m.pressUnread = false;
    if (m.clickPending) {
        buttons |= 1;
        m.clickPending = false;
    }
}

void FlushKeyboardBuffer() {
    // keys still queued by the host were typed before the flush as well
    if (DisplayBackend* d = DisplayIfOpen(); d && !d->Script()) DrainHostEvents(*d, false);
    ClearTypedKeys();
}

void SetWindowCloseHandler(void (*handler)()) { Core().closeHandler = handler; }

void WindowCloseRequested() {
    DisplayCore& c = Core();
    if (c.closing) return;  // the log-off itself reads input while it finishes
    c.closing = true;
    ++c.closeRequests;
    if (c.closeHandler) c.closeHandler();
    c.closing = false;
    if (c.closeReturns) return;
    if (c.backend) c.backend->Shutdown();
    exit(0);
}

void PrepareDisplayForExec() {
    DisplayCore& c = Core();
    if (c.backend) {
        if (ScriptedInput* script = c.backend->Script())
            setenv("KORVEDIL_SCRIPT_LINE", script->ResumePosition().c_str(), 1);
        c.backend->Shutdown();
        // Should the exec fail, the error screen opens a display afresh (a headless one goes
        // on from the exported script position).
        c.backend.reset();
    }
    if (UsingVirtualClock()) setenv("KORVEDIL_VIRTUAL_CLOCK", VirtualClockText(GetVirtualClock()).c_str(), 1);
}

void InstallDisplayBackend(std::unique_ptr<DisplayBackend> backend, bool headless) {
    DisplayCore& c = Core();
    c.backend = std::move(backend);
    c.kindDecided = true;
    c.headless = headless;
    ResetDisplayCore();
}

void ResetDisplayCore() {
    DisplayCore& c = Core();
    c.presented = false;
    c.presentations = 0;
    c.keyPollsInRow = c.mousePollsInRow = c.keyPollsWhileClickPending = 0;
    c.closeRequests = 0;
}

int DisplayPresentationCount() { return Core().presentations; }
void SetCloseReturnsForTests(bool returns) { Core().closeReturns = returns; }
int DisplayCloseRequests() { return Core().closeRequests; }
