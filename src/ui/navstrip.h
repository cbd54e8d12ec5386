#pragma once
// The strip of eight navigation buttons (Up Down PgUp PgDn Home End Enter Esc).
#include "ui/buttons.h"

constexpr int kNavButtonCount = 8;
// The strip's buttons placed at text column col and row (X = 8 col, Y = 16 row).
void NavStripButtons(int col, int row, Button out[kNavButtonCount]);
void NavButtonStrip(int col, int row);
