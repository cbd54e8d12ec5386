#pragma once
// Line reading shared by the tree files: CR LF lines (a lone CR or LF also ends a line, and a
// last line without an ending counts); an empty line ends the list.
#include <string>

#include "platform/text.h"

// Appends up to maxLines lines of content to out, stopping at the first empty line.
void ReadListLines(const std::string& content, int maxLines, TextArray& out);
