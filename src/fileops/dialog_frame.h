#pragma once
// The small dialogs of the file list: the frame with its Enter / Esc column, and the refusal
// notice of the file commands.
#include "platform/text.h"
#include "ui/dialog.h"

constexpr PanelColours kButtonColumn{7, 8, 0, 9, -1};

// Rename, volume label and start: the wide red panel with the light blue button column.
extern const DialogFrame kFileDialog;

// The one-line refusal notice of the file commands, shown for 30 ticks.
void ShowRefusal(const Text& message);
