#include <sys/wait.h>

#include "drives_fixture.h"
#include "platform/drive_map.h"

TEST(ParseDriveMap, LinesCommentsAndFaults) {
    DriveTable table;
    int bad = -1;
    std::string problem;
    ASSERT_TRUE(ParseDriveMap("# my drives\r\nC: /home/user\r\n\n  d: /mnt/stick/\nE:   relative/dir\n", "/work",
                              table, bad, problem));
    EXPECT_EQ(table.root[2], "/home/user");
    EXPECT_EQ(table.root[3], "/mnt/stick");
    EXPECT_EQ(table.root[4], "/work/relative/dir");
    EXPECT_FALSE(table.Mapped(0));
    struct Case { const char* content; int line; } faults[] = {
        {"C: /a\nC /b\n", 2}, {"C:/a\n", 1}, {"# x\n\n1: /a\n", 3}, {"C: /a\nc: /b\n", 2}, {"C:\n", 1},
    };
    for (auto& f : faults) {
        EXPECT_FALSE(ParseDriveMap(f.content, "/", table, bad, problem)) << f.content;
        EXPECT_EQ(bad, f.line) << f.content;
        EXPECT_FALSE(problem.empty());
    }
}

TEST_F(DosDrives, MalformedDriveMapIsFatal) {
    testsupport::WriteFile(work / "drives.dat", "C: " + c.path + "\nthis is not a drive\n");
    std::remove((work / "DRIVES.DAT").c_str());
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 2);
        ResetDosState();
        _exit(0);
    }
    close(pipeFds[1]);
    std::string message;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(message.find("DRIVES.DAT"), std::string::npos) << message;
    EXPECT_NE(message.find("line 2"), std::string::npos) << message;
    MapDrives("C: " + c.path + "\n");
}

TEST_F(DosDrives, StartsOnTheDriveHoldingTheWorkingDirectory) {
    std::string parent = work.path.substr(0, work.path.rfind('/'));
    std::string base = work.path.substr(work.path.rfind('/') + 1);
    MapDrives("C: /\nD: " + parent + "\nE: " + c.path + "\n");
    EXPECT_EQ(GetCurrentDrive(), 'D');  // the longest root holding it
    EXPECT_EQ(GetCurrentDirectory("D"), "\\" + DosNameForHost(parent, base));
    EXPECT_EQ(GetCurrentDirectory("E"), "\\");
    // a path relative to the current directory finds the working directory's files
    Put(work / "HERE.TXT");
    EXPECT_EQ(FileExists("D:HERE.TXT"), -1);
    EXPECT_EQ(FileExists(".\\HERE.TXT"), -1);

    MapDrives("E: " + c.path + "\nF: " + d.path + "\n");
    EXPECT_EQ(GetCurrentDrive(), 'E');  // no C: and nothing holds the working directory
    EXPECT_EQ(GetCurrentDirectory(""), "\\");
    MapDrives("F: " + d.path + "\nC: " + c.path + "\n");
    EXPECT_EQ(GetCurrentDrive(), 'C');
}

TEST_F(DosDrives, DefaultDrivesWithoutDriveMap) {
    std::remove((work / "DRIVES.DAT").c_str());
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", c.path.c_str(), 1);
    ResetDosState();
    EXPECT_EQ(DosPathToHost("C:\\"), c.path);
    EXPECT_EQ(DosPathToHost("D:\\"), "/");
    EXPECT_EQ(DriveExists("E"), 0);
    setenv("HOME", home.c_str(), 1);
}
