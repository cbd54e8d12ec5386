#pragma once
// The notice that a list holds only its first entries: one line of large text on a red panel,
// shown for 40 ticks; no key is awaited.
#include "platform/text.h"

void ShowLimitNotice(const Text& message);
