#pragma once
// The type-ahead buffer and the names and codes of PC keys.
#include <cstdint>
#include "platform/text.h"

constexpr int kTypeAheadKeys = 15;  // the PC BIOS buffer holds 15 keystrokes

// The key values the windows answer by name.
inline constexpr const char* kEnterKey = "\r";
inline constexpr const char* kEscKey = "\x1b";
inline constexpr const char* kTabKey = "\t";

// Keystrokes typed but not yet read, oldest first. A key beyond the limit is dropped.
bool PushTypedKey(const Text& key);  // false when the buffer was full
bool PopTypedKey(Text& key);
int TypedKeyCount();
void ClearTypedKeys();

// Key value of a PC key name: "Esc", "Enter", "Tab", "Backspace", "Space", "Up", "Down", "Left",
// "Right", "PgUp", "PgDn", "Home", "End", "Ins", "Del", "F1".."F12", "Shift+Tab",
// "Ctrl+Left", "Ctrl+Right", "Ctrl+Home", "Ctrl+End", "Ctrl+PgUp", "Ctrl+PgDn", "Ctrl+A".."Ctrl+Z",
// "Alt+A".."Alt+Z", "Alt+0".."Alt+9", "Shift+F1".., "Ctrl+F1".., "Alt+F1".. (names ignore case),
// or a single character (taken as it is). False for anything else.
bool KeyValueFromName(const std::string& name, Text& key);

// PC scan code of Alt with a letter or digit; 0 for other characters.
int AltScanCode(char c);
// Scan code of a function key 1-12 with the modifiers (shift/ctrl/alt), 0 when none exists.
int FunctionKeyScanCode(int number, bool shift, bool ctrl, bool alt);
