#pragma once
// The file command bar, the command dispatch and the destination choice.
#include "platform/text.h"

void FileCommandBar(int column, int bottomRow);
// Asks for a destination drive and directory. Returns false when the user gave none.
bool ChooseDestination(Text& destinationDirectory);

// The destination choice with its outcome told apart: a directory (D:\ or D:\BACKUP\), no
// drive chosen (Esc at the drive list), or a drive that is not ready (the notice was shown).
enum class DestinationOutcome { Chosen, NoDrive, NotReady };
DestinationOutcome ChooseDestinationDirectory(Text& destinationDirectory);

// How the window carries on after a command.
enum class FileFollowUp {
    ReloadSearchReset,  // searchSpec "\*.*", load again
    ReloadSearchKept,   // load again with the current searchSpec
    RedrawKeepPosition, // keepPosition, window and page
    Redraw,             // window and page, keepPosition unchanged
    Page,               // the page only
    Input,              // flush the keyboard, go on reading input
    InputNoFlush,       // go on reading input
};
// Runs the command of key (an upper-case letter, "+" or "-") on the shown list.
FileFollowUp RunFileCommand(char key);
// The key of the command button strictly under the pointer ("" when none).
Text FileCommandKeyAt(int x, int y);
// Redraws one command button raised or pressed (pressed waits for the mouse button).
void DrawFileCommandButton(char key, bool pressed);
