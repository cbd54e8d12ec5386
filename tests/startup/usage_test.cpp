// The command line: --help and --version answer without a window or a working directory;
// anything else is a usage error.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "startup/usage.h"
#include "support/session.h"

namespace {

struct Answer {
    int status = -1;
    std::string out, err;
};

// The built program started with the arguments in an empty directory, with no display at all:
// opening a window would end it with status 1.
Answer RunWith(const std::vector<std::string>& arguments) {
    testsupport::TempDir empty;
    std::string outPath = empty / ".out", errPath = empty / ".err";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(empty.path.c_str()) != 0) _exit(126);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("KORVEDIL_DISPLAY");
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::vector<char*> argv{const_cast<char*>(KORVEDIL_BINARY)};
        for (auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(KORVEDIL_BINARY, argv.data());
        _exit(127);
    }
    Answer answer;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) answer.status = WEXITSTATUS(status);
    answer.out = testsupport::ReadFile(outPath);
    answer.err = testsupport::ReadFile(errPath);
    std::vector<std::string> left;
    for (auto& e : std::filesystem::directory_iterator(empty.path))
        if (e.path().filename() != ".out" && e.path().filename() != ".err") left.push_back(e.path().filename());
    EXPECT_TRUE(left.empty()) << "nothing written in the working directory";
    return answer;
}

}  // namespace

TEST(CommandLine, HelpAndVersionPrintAndEnd) {
    Answer help = RunWith({"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out, HelpText());
    EXPECT_EQ(help.err, "");
    for (const char* topic : {"DRIVES.DAT", "PROGRAMS.DAT", "KORVEDIL_DISPLAY", "KORVEDIL_SCRIPT", "Alt+Enter",
                              "F12", "Tab", "/media/$USER", "working directory"})
        EXPECT_NE(help.out.find(topic), std::string::npos) << topic;
    for (const std::string& line : testsupport::SplitLines(help.out)) EXPECT_LE(line.size(), 79u) << line;

    Answer version = RunWith({"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out.rfind("korvedil v", 0), 0u) << version.out;
    EXPECT_EQ(version.out, VersionMessage());
}

TEST(CommandLine, OtherArgumentsAreAUsageError) {
    for (std::vector<std::string> arguments : {std::vector<std::string>{"-h"}, {"--help", "x"}, {"/tmp"}, {"--versio"}}) {
        Answer a = RunWith(arguments);
        EXPECT_EQ(a.status, 2) << arguments[0];
        EXPECT_EQ(a.out, "");
        EXPECT_EQ(a.err.rfind("Usage: korvedil [--help | --version]\n", 0), 0u) << a.err;
    }
}

TEST(CommandLine, WithoutArgumentsAndWithoutADisplayItSaysSo) {
    Answer a = RunWith({});
    EXPECT_EQ(a.status, 1);
    EXPECT_NE(a.err.find("no display"), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("KORVEDIL_DISPLAY=headless runs without one"), std::string::npos) << a.err;
}

TEST(CommandLine, TheManualPageHoldsTheHelpSections) {
    std::string page = ManualPage();
    EXPECT_EQ(page.rfind(".TH KORVEDIL 1", 0), 0u);
    for (const HelpSection& s : HelpSections()) EXPECT_NE(page.find(std::string(".SH ") + s.heading), std::string::npos);
    for (const std::string& line : testsupport::SplitLines(page))
        EXPECT_FALSE(!line.empty() && line[0] == '\'') << line;  // no line a roff request by accident
}
