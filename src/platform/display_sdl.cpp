#include "platform/display_sdl.h"

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "platform/codepage.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/screenshot.h"
#include "platform/window_title.h"

namespace {

// The arrow pointer: B black edge, W white body, blank transparent; hot spot at the tip.
constexpr const char* kArrow[] = {
    "B           ", "BB          ", "BWB         ", "BWWB        ", "BWWWB       ",
    "BWWWWB      ", "BWWWWWB     ", "BWWWWWWB    ", "BWWWWWWWB   ", "BWWWWWWWWB  ",
    "BWWWWWBBBBB ", "BWWBWWB     ", "BWB BWWB    ", "BB  BWWB    ", "B    BWWB   ",
    "     BWWB   ", "      BWWB  ", "      BWWB  ", "       BB   ",
};

// Set by a handler that runs before the display's static owner is destroyed at exit. The
// program's own ways out close the window themselves; an exit from elsewhere (Xlib ends the
// process when the X server goes away) must not talk to the display again, or it hangs there.
bool& ProcessExiting() {
    static bool exiting = false;
    return exiting;
}

// SDL falls back to drivers that draw nowhere when there is no display; a window there would
// run unseen for ever, so they count as no display at all, unless a run without a display
// was asked for.
bool ShowsOnADisplay(std::string& error) {
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    const char* kind = std::getenv("KORVEDIL_DISPLAY");
    if (kind && std::string(kind) == "headless") return true;
    if (!name.empty() && name != "offscreen" && name != "dummy") return true;
    error = "SDL found only its \"" + name + "\" video driver";
    return false;
}

class SdlBackend : public DisplayBackend {
public:
    ~SdlBackend() override {
        if (!ProcessExiting()) Shutdown();
    }

    bool Open(std::string& error) {
        static const bool registered = std::atexit([] { ProcessExiting() = true; }) == 0;
        (void)registered;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        if (!ShowsOnADisplay(error)) return false;
        int scale = 1;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            // leave room for the window frame
            int sx = usable.w / kScreenWidth, sy = (usable.h - 48) / kScreenHeight;
            scale = std::max(1, std::min(sx, sy));
        }
        window_ = SDL_CreateWindow(WindowTitle().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            error = SDL_GetError();
            return false;
        }
        SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     kScreenWidth, kScreenHeight);
        if (!texture_) {
            error = SDL_GetError();
            return false;
        }
        for (int i = 0; i < 16; ++i)
            palette_[i] = 0xFF000000u | kVgaPalette[i][0] << 16 | kVgaPalette[i][1] << 8 | kVgaPalette[i][2];
        SDL_ShowCursor(SDL_DISABLE);  // our own pointer is drawn into the picture
        SDL_StartTextInput();
        frame_.assign(size_t(kScreenWidth) * kScreenHeight, 0);
        return true;
    }

    void Present(const uint8_t* frame, const PointerState& pointer) override {
        std::copy(frame, frame + frame_.size(), frame_.begin());
        pointer_ = pointer;
        Draw();
    }

    bool PollEvent(InputEvent& out, int waitMs) override {
        if (!pendingText_.empty()) {
            out = InputEvent{};
            out.key = pendingText_.front();
            pendingText_.pop_front();
            return true;
        }
        if (!window_) return false;
        SDL_Event e;
        while (waitMs > 0 ? SDL_WaitEventTimeout(&e, waitMs) : SDL_PollEvent(&e)) {
            waitMs = 0;
            if (Translate(e, out)) return true;
        }
        return false;
    }

    void WarpPointer(int x, int y) override {
        if (!window_ || SDL_GetMouseFocus() != window_) return;
        int wx = 0, wy = 0;
        SDL_RenderLogicalToWindow(renderer_, float(x), float(y), &wx, &wy);
        SDL_WarpMouseInWindow(window_, wx, wy);
    }

    void SetTitle(const std::string& utf8) override {
        if (window_) SDL_SetWindowTitle(window_, utf8.c_str());
    }

    void Shutdown() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        SDL_Quit();
    }

private:
    void Draw() {
        if (!texture_) return;
        argb_.resize(frame_.size());
        for (size_t i = 0; i < frame_.size(); ++i) argb_[i] = palette_[frame_[i] & 15];
        if (pointer_.visible) DrawPointer();
        SDL_UpdateTexture(texture_, nullptr, argb_.data(), kScreenWidth * 4);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    void DrawPointer() {
        auto put = [&](int x, int y, uint32_t colour) {
            if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) argb_[size_t(y) * kScreenWidth + x] = colour;
        };
        if (pointer_.textCell) {
            const uint8_t fg = pointer_.cellForeground, bg = pointer_.cellBackground;
            for (int r = 0; r < 16; ++r)
                for (int i = 0; i < 8; ++i) {
                    int x = pointer_.cellX + i, y = pointer_.cellY + r;
                    uint8_t c = frame_[size_t(y) * kScreenWidth + x];
                    put(x, y, palette_[c == fg ? bg : c == bg ? fg : c]);
                }
            return;
        }
        for (int r = 0; r < int(sizeof kArrow / sizeof kArrow[0]); ++r)
            for (int i = 0; kArrow[r][i]; ++i) {
                if (kArrow[r][i] == 'B') put(pointer_.x + i, pointer_.y + r, palette_[0]);
                else if (kArrow[r][i] == 'W') put(pointer_.x + i, pointer_.y + r, palette_[15]);
            }
    }

    void ToggleFullScreen() {
        bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        Draw();
    }

    bool Translate(const SDL_Event& e, InputEvent& out) {
        out = InputEvent{};
        switch (e.type) {
        case SDL_QUIT: out.kind = InputKind::Close; return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESTORED)
                Draw();
            return false;
        case SDL_KEYDOWN: {
            const SDL_Keysym& k = e.key.keysym;
            bool alt = k.mod & KMOD_ALT, ctrl = k.mod & KMOD_CTRL, shift = k.mod & KMOD_SHIFT;
            if ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && alt) {
                if (!e.key.repeat) ToggleFullScreen();
                return false;
            }
            if (k.sym == SDLK_F12 && !alt && !ctrl && !shift) {
                if (!e.key.repeat) WritePngScreenshot(NextScreenshotName(), frame_.data());
                return false;
            }
            out.kind = InputKind::Key;
            return DosKeyFromSdl(k.sym, k.mod, out.key);
        }
        case SDL_TEXTINPUT: {
            if (SDL_GetModState() & KMOD_LALT) return false;  // Alt+letter came as its key press
            Text text;
            Cp437FromUtf8(e.text.text, text);
            if (text.empty()) return false;
            for (size_t i = 1; i < text.size(); ++i) pendingText_.push_back(Text(1, text[i]));
            out.kind = InputKind::Key;
            out.key = Text(1, text[0]);
            return true;
        }
        case SDL_MOUSEMOTION:
            out.kind = InputKind::Motion;
            out.x = e.motion.x;
            out.y = e.motion.y;
            return true;
        case SDL_MOUSEWHEEL: {
            int notches = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches == 0) return false;
            out.kind = InputKind::Wheel;
            out.wheel = notches;
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int b = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2
                  : e.button.button == SDL_BUTTON_MIDDLE ? 4 : 0;
            if (!b) return false;
            out.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputKind::ButtonDown : InputKind::ButtonUp;
            out.button = b;
            return true;
        }
        default: return false;
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<uint8_t> frame_;
    std::vector<uint32_t> argb_;
    PointerState pointer_;
    uint32_t palette_[16] = {};
    std::deque<Text> pendingText_;
};

}  // namespace

bool DosKeyFromSdl(SDL_Keycode key, Uint16 mod, Text& value) {
    const bool ctrl = mod & KMOD_CTRL, alt = mod & KMOD_LALT, shift = mod & KMOD_SHIFT;
    const bool numLock = mod & KMOD_NUM;
    auto plain = [&](int ch) { value = Text(1, static_cast<char>(ch)); return true; };
    auto extended = [&](int scan) { value = ExtendedKey(scan); return true; };
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return plain(13);
    case SDLK_ESCAPE: return plain(27);
    case SDLK_TAB: return shift ? extended(15) : plain(9);
    case SDLK_BACKSPACE: return plain(8);
    case SDLK_UP: return extended(kScanUp);
    case SDLK_DOWN: return extended(kScanDown);
    case SDLK_LEFT: return extended(ctrl ? kScanCtrlLeft : kScanLeft);
    case SDLK_RIGHT: return extended(ctrl ? kScanCtrlRight : kScanRight);
    case SDLK_HOME: return extended(ctrl ? 119 : kScanHome);
    case SDLK_END: return extended(ctrl ? 117 : kScanEnd);
    case SDLK_PAGEUP: return extended(ctrl ? 132 : kScanPgUp);
    case SDLK_PAGEDOWN: return extended(ctrl ? 118 : kScanPgDn);
    case SDLK_INSERT: return extended(kScanIns);
    case SDLK_DELETE: return extended(kScanDel);
    default: break;
    }
    if (!numLock) {  // the keypad's second meaning
        struct Pad { SDL_Keycode key; int scan; } pads[] = {
            {SDLK_KP_8, kScanUp},   {SDLK_KP_2, kScanDown}, {SDLK_KP_4, kScanLeft}, {SDLK_KP_6, kScanRight},
            {SDLK_KP_7, kScanHome}, {SDLK_KP_1, kScanEnd},  {SDLK_KP_9, kScanPgUp}, {SDLK_KP_3, kScanPgDn},
            {SDLK_KP_0, kScanIns},  {SDLK_KP_PERIOD, kScanDel}};
        for (const Pad& p : pads)
            if (p.key == key) {
                int scan = p.scan;
                if (ctrl && scan == kScanLeft) scan = kScanCtrlLeft;
                if (ctrl && scan == kScanRight) scan = kScanCtrlRight;
                return extended(scan);
            }
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        int number = key - SDLK_F1 + 1;
        return extended(FunctionKeyScanCode(number, shift, ctrl, alt));
    }
    if (key >= SDLK_a && key <= SDLK_z) {
        if (alt) return extended(AltScanCode(static_cast<char>(key)));
        if (ctrl) return plain(key - SDLK_a + 1);
    }
    if (key >= SDLK_0 && key <= SDLK_9 && alt) return extended(AltScanCode(static_cast<char>(key)));
    return false;
}

std::unique_ptr<DisplayBackend> CreateSdlBackend() {
    auto backend = std::make_unique<SdlBackend>();
    std::string error;
    if (!backend->Open(error)) {
        FatalErrorWithoutScreen("no display (" + error + "); KORVEDIL_DISPLAY=headless runs without one");
    }
    return backend;
}
