#pragma once
// Buttons as data: one function draws a row of a table raised or pressed, one hit-tests it.
#include "platform/text.h"
#include "ui/drawvga.h"

struct Rect { int x1, y1, x2, y2; };
// Strictly inside: the panel corners and edges themselves do not count.
inline bool StrictlyInside(const Rect& r, int x, int y) {
    return r.x1 < x && x < r.x2 && r.y1 < y && y < r.y2;
}

struct Button {
    Rect box;
    PanelColours raised;
    const char* caption;
    int captionX, captionY;
    int captionColour;
    int advance;
    int underlineFirst;
    Text key;          // the key value the button stands for
    bool pressWaits;   // the pressed caption waits for the mouse button to be released
    bool repeats;      // held down, it repeats (two slow steps, then fast)
};

void DrawButton(const Button& b, bool pressed);
// The key of the first button strictly under the pointer, "" when none.
Text ButtonKeyAt(const Button* buttons, int count, int x, int y);
const Button* ButtonForKey(const Button* buttons, int count, const Text& key);

// Turns a left-button press (buttons == 1) into the key of the button under the pointer.
Text KeyFromClick(const Button* buttons, int count, int mouseX, int mouseY, int mouseButtons);

// Held repeating buttons: the first two steps in a row wait 3 ticks each, later ones do not.
struct RepeatTimer {
    int stepsInARow = 0;
    int slowWaitTicks = 3;  // the drive list waits 5
    void Step();   // call before each repeating step
    void Reset();  // call in every pass in which no repeating button is held
};
