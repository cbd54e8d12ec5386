#pragma once
// Dialogs as rows: a red panel with its column of Enter and Esc buttons, the editor field run
// inside it until one of them is chosen, and the one-line notices shown for a few ticks.
#include "platform/keyboard.h"
#include "platform/text.h"
#include "ui/buttons.h"
#include "ui/drawvga.h"

struct DialogFrame {
    Rect panel;
    PanelColours panelColours;
    Rect column;  // the panel behind the two buttons
    PanelColours columnColours;
    Button enter, esc;
};

// The wide red dialogs: their panel, the button column at (430, 210)-(540, 291) framed in
// columnFrame, Enter at (440, 220)-(530, 250) with its caption at x = enterCaptionX, Esc below.
DialogFrame WideDialog(Rect panel, int columnFrame, int enterCaptionX);

// Panel, button column and both buttons raised; the pointer is left as it is.
void DrawDialogFrame(const DialogFrame& frame);
// The key of the button a left-button press hit ("" for none or another button).
Text DialogKeyOfClick(const DialogFrame& frame, int x, int y, int mouseButtons);
// The button of an ending (13 Enter, 27 Esc) drawn pressed; other endings draw nothing.
void PressDialogButton(const DialogFrame& frame, int ending);

// Where a dialog's editor field lies and what a pass does that ends on neither button (Tab,
// Up, Down, PgUp, PgDn, a click beside both buttons).
enum class FieldRetry {
    KeepTyped,    // editing goes on with the text typed so far
    KeepTrimmed,  // the same with blanks removed at both ends
    FromStart,    // the field starts again from the text it was given
    Ends,         // the dialog ends with that code
};
struct DialogField {
    int row, column;
    int width;  // also the longest text
    FieldRetry retry;
};

// One EditField pass, yellow on black while editing and light grey on black afterwards, with a
// click outside the field turned into 13 or 27 when it hit the frame's Enter or Esc button.
int EditInDialog(Text& text, const DialogField& field, const DialogFrame& frame);
// Passes until Enter or Esc (or the first pass for FieldRetry::Ends); on 13 and 27 the pointer
// is hidden and the button drawn pressed. Returns the ending; text holds the edited text.
int RunDialogField(Text& text, const DialogField& field, const DialogFrame& frame);

// A one-line notice over the screen (size 2 text), left there for a number of ticks; the
// pointer is hidden first, shown before or after the wait, or left alone, as each one needs.
struct Notice {
    Rect panel;
    int textX, textY;
    int advance;
    int ticks;
    bool hideFirst = false;
    bool showBeforeWait = false;
    bool showAfterWait = false;
    int textColour = 12;
    PanelColours colours = kRedDialog;
};
void ShowNotice(const Notice& notice, const Text& text);
