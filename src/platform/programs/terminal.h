#pragma once
// The terminal that host programs write to: an 80 x 25 character terminal (libvterm) whose
// picture is copied into the text screen, and the translation of DOS key values into the bytes
// a terminal sends.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/text.h"
#include "platform/screen/text_screen.h"

// The 16 text colours of the terminal's picture: ANSI colour numbers become VGA ones, bold
// makes the eight dark colours bright, other colours take the nearest VGA colour.
int VgaColourOfAnsi(int ansiIndex);
int NearestVgaColour(int red, int green, int blue);

class Terminal {
public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Output of the program.
    void Feed(const char* bytes, size_t length);
    void Feed(const std::string& bytes) { Feed(bytes.data(), bytes.size()); }
    // Starts from what the text screen shows, so a program's output follows earlier lines.
    void LoadFrom(const TextScreenState& screen);
    // True (once) when the picture changed since the last call.
    bool TakeChange();
    // Copies the picture and the cursor into the text screen.
    void Render(TextScreenState& screen) const;

    // The bytes a terminal sends for a DOS key value (empty for keys it has no code for).
    std::string KeyBytes(const Text& dosKey);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
