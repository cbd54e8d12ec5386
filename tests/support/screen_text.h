#pragma once
// Reading the text screen in tests.
#include <string>

#include "platform/screen.h"

namespace testsupport {

// The characters of a text-screen row (from 0), all kTextColumns of them.
inline std::string TextScreenRow(int row) {
    std::string line;
    for (int col = 0; col < kTextColumns; ++col) line += char(TextScreen()[row * kTextColumns + col].character);
    return line;
}

// How often what stands in text, overlapping places counted.
inline int CountOccurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace testsupport
