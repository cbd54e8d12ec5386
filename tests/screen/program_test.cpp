// Whole-program runs: the script goes on after the program's restart of itself, and a bad
// script line stops the program with the file and the line named.
#include <gtest/gtest.h>

#include "support/session.h"

namespace {

using testsupport::RunProgram;
using testsupport::WorkDir;

TEST(ProgramRun, ScriptGoesOnAfterTheRestart) {
    testsupport::TempDir drive;
    WorkDir work({{'C', drive.path}});
    // Esc at the drive choice restarts the program; the later shot comes from the new image
    auto r = RunProgram(work, "clock 03-05-1993 14:07:22\nshot before.png\nkey Esc\n"
                              "ticks 10\nticks 10\nticks 10\nticks 10\nshot after.png\n");
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    testsupport::Screenshot before, after;
    ASSERT_TRUE(testsupport::ReadScreenshot(work / "before.png", before));
    ASSERT_TRUE(testsupport::ReadScreenshot(work / "after.png", after));
    EXPECT_EQ(after.width, 640);
    EXPECT_EQ(after.height, 480);
    int painted = 0;
    for (int c : after.colours) painted += c > 0;
    EXPECT_GT(painted, 1000);  // the new image drew its screen
}

TEST(ProgramRun, BadScriptLineIsReportedWithItsLine) {
    WorkDir work;
    auto r = RunProgram(work, "# pick nothing\nkey Escape2\n");
    ASSERT_FALSE(r.timedOut);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.stderrText.find("SCRIPT.TXT: line 2"), std::string::npos) << r.stderrText;
}

}  // namespace
