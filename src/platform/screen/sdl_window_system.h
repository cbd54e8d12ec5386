#pragma once
// The host window system below SDL's window, kept apart because its headers define macros
// (None, Bool, Status, ...) that clash with ordinary names.
#include <SDL.h>

// The descriptor of the connection to the display server that holds the window, or -1 where
// the window system has none that a new process image could keep open for a while.
int DisplayConnectionOf(SDL_Window* window);
