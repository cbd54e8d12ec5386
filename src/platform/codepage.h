#pragma once
// Code page 437, the character set of every Text, and Unicode.
#include <cstdint>
#include <string>

#include "platform/text.h"

// Code page 437 code of a Unicode character; -1 when the code page has no such character.
int Cp437FromUnicode(uint32_t codePoint);
// Converts UTF-8 text to code page 437; bytes that are not valid UTF-8 are taken as they are.
// False when a character has no code in the code page.
bool Cp437FromUtf8(const std::string& utf8, Text& out);

// Code page 437 <-> Unicode as a screen shows them (codes 1-31 and 127 are the PC's glyphs).
uint32_t UnicodeOfCp437(uint8_t code);
int Cp437OfUnicode(uint32_t codePoint);  // '?' for characters the code page lacks
void AppendUtf8(std::string& out, uint32_t codePoint);
