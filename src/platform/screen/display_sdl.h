#pragma once
// The SDL window backend (the default display).
#include <SDL.h>

#include "platform/text.h"

// DOS key value of a key press that gives no text of its own (Enter, Esc, arrows, function
// keys, Ctrl and Alt combinations); false for keys whose value comes from the text input.
bool DosKeyFromSdl(SDL_Keycode key, Uint16 modifiers, Text& value);
