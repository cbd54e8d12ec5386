#pragma once
// The one-line editor field.
#include "platform/text.h"

constexpr int kEditClickOutside = 1000;

void EditField(Text& text, int& first, int width, int maxLength, int charSet, int& key, int row,
               int& column, int& textColour, int& fieldColour, int exitTextColour,
               int exitFieldColour);
// Key value -> number: 0 none, the character code, or minus the scan code for extended keys.
int KeyNumber(const Text& key);
