#pragma once
// Texts are byte strings in code page 437; every layer above the host speaks them.
#include <cstdint>
#include <string>
#include <vector>

using Text = std::string;
using TextArray = std::vector<Text>;

// Predicates of the system return -1 for true and 0 for false.
constexpr int kTrue = -1;
constexpr int kFalse = 0;
