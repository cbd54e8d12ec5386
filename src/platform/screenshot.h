#pragma once
// PNG pictures of 640 x 480 frames of colour numbers, through the default VGA palette.
#include <cstdint>
#include <string>

extern const uint8_t kVgaPalette[16][3];

bool WritePngScreenshot(const std::string& path, const uint8_t* frame);
// SCREEN01.PNG, SCREEN02.PNG, ...: the first name not yet taken in the working directory.
std::string NextScreenshotName();
