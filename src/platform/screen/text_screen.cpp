#include "platform/screen/text_screen.h"

#include <cstring>

TextScreenState& TheTextScreen() {
    static TextScreenState screen = [] {
        TextScreenState s;
        ClearTextScreen(s);
        return s;
    }();
    return screen;
}

void ClearTextScreen(TextScreenState& s) {
    for (TextCell& c : s.cells) c = {' ', kDefaultTextAttribute};
    s.row = 0;
    s.column = 0;
}

void ScrollTextUp(TextScreenState& s) {
    memmove(s.cells, s.cells + kTextColumns, sizeof(TextCell) * kTextColumns * (kTextRows - 1));
    for (int c = 0; c < kTextColumns; ++c)
        s.cells[(kTextRows - 1) * kTextColumns + c] = {' ', s.attribute};
}

void TeletypeNewLine(TextScreenState& s) {
    s.column = 0;
    if (++s.row >= kTextRows) {
        s.row = kTextRows - 1;
        ScrollTextUp(s);
    }
}

namespace {

void PutCharacter(TextScreenState& s, uint8_t ch) {
    s.cells[s.row * kTextColumns + s.column] = {ch, s.attribute};
    if (++s.column >= kTextColumns) TeletypeNewLine(s);
}

}  // namespace

void TeletypeWrite(TextScreenState& s, const Text& text) {
    for (unsigned char ch : text) {
        switch (ch) {
        case '\r': s.column = 0; break;
        case '\n':
            if (++s.row >= kTextRows) {
                s.row = kTextRows - 1;
                ScrollTextUp(s);
            }
            break;
        case '\b':
            if (s.column > 0) --s.column;
            break;
        case 7: break;  // bell
        case '\t':
            do PutCharacter(s, ' ');
            while (s.column % 8 != 0);
            break;
        default: PutCharacter(s, ch);
        }
    }
}

void RenderTextScreen(const TextScreenState& s, const uint8_t* font, uint8_t* frame) {
    memset(frame, 0, size_t(kScreenWidth) * kScreenHeight);
    for (int row = 0; row < kTextRows; ++row)
        for (int col = 0; col < kTextColumns; ++col) {
            const TextCell& cell = s.cells[row * kTextColumns + col];
            const uint8_t fg = cell.attribute & 15, bg = (cell.attribute >> 4) & 15;  // bright backgrounds, no blinking
            const uint8_t* glyph = font + cell.character * 16;
            for (int r = 0; r < 16; ++r) {
                uint8_t* out = frame + (kTextTop + row * 16 + r) * kScreenWidth + col * 8;
                for (int i = 0; i < 8; ++i) out[i] = (glyph[r] & (0x80 >> i)) ? fg : bg;
            }
        }
    if (s.cursorVisible && s.row >= 0 && s.row < kTextRows && s.column >= 0 && s.column < kTextColumns) {
        const uint8_t fg = s.cells[s.row * kTextColumns + s.column].attribute & 15;
        for (int r = 14; r < 16; ++r)
            memset(frame + (kTextTop + s.row * 16 + r) * kScreenWidth + s.column * 8, fg, 8);
    }
}
