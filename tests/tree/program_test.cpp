// The tree window inside the whole program: drive choice, tree, log-off.
#include <gtest/gtest.h>

#include "support/cached_tree.h"
#include "support/session.h"
#include "tree/dirtree.h"

namespace {

using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempDir;
using testsupport::WorkDir;

struct TreeProgram : testing::Test {
    TempDir c;
    WorkDir work{{{'C', c.path}}};
    void SetUp() override {
        work.LogOn("5000");
        std::filesystem::create_directories(c.path + "/dos");
        testsupport::CacheTreeOfC(work.path(), "C:\\DOS");
    }
};

TEST_F(TreeProgram, TabInTheTreeLogsOff) {
    testsupport::RunResult r =
        RunProgram(work, "clock 03-05-1993 14:07:22\nkey Enter\nkey Down\nkey Tab\n");
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(ReadFile(work / "END.DAT"), "LogOff\r\n");
    EXPECT_NE(ReadFile(work / "USERS.LOG").find("User Logged Off"), std::string::npos);
}

TEST_F(TreeProgram, ClickOnTheTabButtonLogsOff) {
    testsupport::RunResult r = RunProgram(work, "key Enter\nclick 580 30\n");
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_NE(ReadFile(work / "USERS.LOG").find("User Logged Off"), std::string::npos);
}

TEST_F(TreeProgram, CreateInTheTreeOfC) {
    testsupport::RunResult r =
        RunProgram(work, "key Enter\nkey C\ntype NEW\nkey Enter\nkey Tab\n");
    ASSERT_FALSE(r.timedOut);
    EXPECT_TRUE(std::filesystem::is_directory(c.path + "/NEW"));
    EXPECT_NE(ReadFile(work / "USERS.LOG").find("User Created: C:\\NEW\r\n"), std::string::npos);
    // the scanner built into the program rewrote both cache files
    std::string cached = ReadFile(work / "CDIRTREE.001");
    EXPECT_NE(cached.find("C:\\DOS\r\n"), std::string::npos) << cached;
    EXPECT_NE(cached.find("C:\\NEW\r\n"), std::string::npos) << cached;
    EXPECT_NE(ReadFile(work / "CDIRTREE.002").find(FormatTreeLine("C:\\NEW")), std::string::npos);
}

}  // namespace
