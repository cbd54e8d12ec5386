// The README's pictures are made by scripts/make-screenshots; the program must still draw them
// pixel for pixel, so any change to a window's look shows up here first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/session.h"

namespace {

using testsupport::ReadScreenshot;
using testsupport::Screenshot;
using testsupport::TempDir;

TEST(ReadmeScreenshots, TheProgramStillDrawsThemPixelForPixel) {
    TempDir out;
    const std::string source = KORVEDIL_SOURCE_DIR;
    const std::string command = "'" + source + "/scripts/make-screenshots' '" + KORVEDIL_BIN_DIR +
                                "' '" + out.path + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* name : {"drive-list.png", "tree.png", "file-list.png", "zip-menu.png"}) {
        Screenshot made, committed;
        ASSERT_TRUE(ReadScreenshot(out / name, made)) << name;
        ASSERT_TRUE(ReadScreenshot(source + "/docs/screens/" + name, committed)) << name;
        ASSERT_EQ(made.width, committed.width) << name;
        ASSERT_EQ(made.height, committed.height) << name;
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < made.height; ++y)
            for (int x = 0; x < made.width; ++x)
                if (made.At(x, y) != committed.At(x, y) && differing++ == 0) firstX = x, firstY = y;
        EXPECT_EQ(differing, 0) << name << ": first difference at " << firstX << "," << firstY;
    }
}

}  // namespace
