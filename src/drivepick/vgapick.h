#pragma once
// The drive pick list.
#include "platform/text.h"

void ChooseDrive(Text& drive);  // one upper-case letter, or "" on Esc
