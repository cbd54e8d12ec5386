#pragma once
// The file command bar, the command dispatch and the destination choice.
#include "platform/text.h"

void FileCommandBar(int column, int bottomRow);
// Asks for a destination drive and directory. Returns false when the user gave none.
bool ChooseDestination(Text& destinationDirectory);
