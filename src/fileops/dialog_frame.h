#pragma once
// The small dialogs of the file list: the frame with its Enter / Esc column, and the refusal
// notice of the file commands.
#include "platform/text.h"
#include "ui/buttons.h"

constexpr PanelColours kButtonColumn{7, 8, 0, 9, -1};

extern const Button kDialogEnter;
extern const Button kDialogEsc;
void DrawDialogFrame();  // panel, button column and the two buttons
// EditField's click-outside code turned into 27 or 13 when the click hit Esc or Enter.
int DialogButtonOfClick(int key);

// The one-line refusal notice of the file commands, shown for 30 ticks.
void ShowRefusal(const Text& message);
