#pragma once
// Buttons of the file operation panels: a row of a table, drawn raised or pressed.
// Unlike ui::Button they carry the caption size and an explicit pressed colour set, since
// some of these panels use large captions and pressed looks that are not a plain swap.
#include "filelist/filelist.h"
#include "ui/buttons.h"
#include "ui/drawvga.h"

struct OpButton {
    Rect box;
    PanelColours raised;
    PanelColours pressed;
    const char* caption;
    int captionX, captionY;
    int size, colour, advance, underlineFirst;
};

// Draws the panel and its caption; the pressed caption waits for the mouse button's release.
void DrawOpButton(const OpButton& b, bool pressed);
// The same with the pointer hidden around it (pointer shown again afterwards).
void DrawOpButtonHidden(const OpButton& b, bool pressed);

// A left-button press strictly inside the rectangle.
bool LeftClickIn(const Rect& r, int x, int y, int buttons);

// Reads one key and the pointer; returns the key, or key of the first rectangle hit
// by a left-button press (table of rectangle and key pairs).
struct HitKey { Rect box; const char* key; };
Text PollKeyOrHit(const HitKey* hits, int count);

// The first marked entry (1-based), 0 when none is marked.
int FirstMarkedIndex(const FileList& list);
// The first marked entry, else the cursor entry; 0 when neither exists.
int TargetFileIndex(const FileList& list, int cursorIndex);
// The last three characters compared exactly with upper-case text.
bool EndsWith3(const Text& name, const char* extension);

// The one-line refusal notice of the file commands, shown for 30 ticks.
void ShowRefusal(const Text& message);

constexpr PanelColours kButtonColumn{7, 8, 0, 9, -1};

// The Enter / Esc column shared by the small dialogs of the file list.
extern const OpButton kDialogEnter;
extern const OpButton kDialogEsc;
void DrawDialogFrame();  // panel, button column and the two buttons
// EditField's click-outside code turned into 27 or 13 when the click hit Esc or Enter.
int DialogButtonOfClick(int key);
