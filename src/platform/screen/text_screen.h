#pragma once
// The 80 x 25 text screen: teletype output and its picture in the 640 x 480 frame.
#include <cstdint>

#include "platform/screen.h"

constexpr int kTextTop = 40;  // the 640 x 400 text picture is centred in the 480 rows
constexpr uint8_t kDefaultTextAttribute = 0x07;

struct TextScreenState {
    TextCell cells[kTextColumns * kTextRows];
    int row = 0, column = 0;  // 0-based cursor
    uint8_t attribute = kDefaultTextAttribute;
    bool cursorVisible = true;
};

TextScreenState& TheTextScreen();
void ClearTextScreen(TextScreenState& screen);  // blanks in the normal colour, cursor home
// Teletype output: CR, LF, backspace, bell and tab are controls; other bytes are characters.
void TeletypeWrite(TextScreenState& screen, const Text& text);
void TeletypeNewLine(TextScreenState& screen);
void ScrollTextUp(TextScreenState& screen);

// Draws the text screen with the 8 x 16 font into a 640 x 480 frame of colour numbers.
void RenderTextScreen(const TextScreenState& screen, const uint8_t* font8x16, uint8_t* frame);
