// Whole-program headless runs of the file list window.
#include <gtest/gtest.h>

#include "support/session.h"

namespace {

using testsupport::RunProgram;
using testsupport::Screenshot;
using testsupport::TempDir;
using testsupport::WorkDir;
using testsupport::WriteFile;

// Leaving the file list repaints the title area (39, 373)-(596, 446) in the window colour; the
// next file list's totals panel and its shadow cover all of it but the 7 x 6 pixels left of
// the shadow, below the panel's lower left corner, which keep that colour. So the picture is
// drawn, for any number of files.
TEST(FileListSession, TheCornerBelowTheTotalsPanelKeepsTheTitleAreasColour) {
    for (int files : {3, 14}) {
        TempDir c;
        WorkDir work{{{'C', c.path}}};
        for (int i = 0; i < files; ++i) WriteFile(c / ("F" + std::to_string(i) + ".TXT"), "x");
        // drive C:, its root's file list, back to the tree, the file list again
        testsupport::RunResult r = RunProgram(
            work, "key c\nkey F1\nkey Enter\nkey F1\nshot FIRST.png\nkey Esc\nkey F1\nkey Enter\nkey F1\nshot AGAIN.png\n");
        ASSERT_FALSE(r.timedOut) << r.stderrText;
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        Screenshot first, again;
        ASSERT_TRUE(testsupport::ReadScreenshot(work / "FIRST.png", first));
        ASSERT_TRUE(testsupport::ReadScreenshot(work / "AGAIN.png", again));
        for (int y = 441; y <= 446; ++y) {
            for (int x = 39; x <= 45; ++x) {
                EXPECT_EQ(first.At(x, y), 0) << files << " files, first list, " << x << "," << y;
                EXPECT_EQ(again.At(x, y), 9) << files << " files, " << x << "," << y;
            }
            for (int x = 46; x <= 596; x += 50) EXPECT_EQ(again.At(x, y), 0) << "shadow at " << x << "," << y;
        }
    }
}

}  // namespace
