#pragma once
// One temporary working directory for the whole test process (the DOS state reads it once);
// every test starts with it emptied of everything but the drive map.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/testing.h"
#include "startup/settings.h"
#include "support/dos_workdir.h"
#include "support/owned_dir.h"
#include "support/session.h"

struct StartupWorld : testing::Environment {
    OwnedTempDir work, c;
    testsupport::DosWorkingDirectory dos;
    void SetUp() override { dos.Enter(work.path(), "C: " + c.path() + "\n"); }
    void TearDown() override { dos.Leave(); }
    std::string operator/(const std::string& name) const { return work / name; }
};
StartupWorld& World();

struct InWorkDir : testing::Test {
    void SetUp() override {
        for (auto& entry : std::filesystem::directory_iterator(World().work.path()))
            if (entry.path().filename() != "DRIVES.DAT") std::filesystem::remove_all(entry.path());
        Settings() = StartupSettings{};
        platformtest::UseHeadlessScript({});  // polls return at the script's end
    }
    static void Write(const std::string& name, const std::string& content) {
        testsupport::WriteFile(World() / name, content);
    }
    static std::string Read(const std::string& name) { return testsupport::ReadFile(World() / name); }
    static bool Exists(const std::string& name) { return testsupport::Exists(World() / name); }
    // Names of the files in the working directory besides the drive map, sorted.
    static std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(World().work.path()))
            if (entry.path().filename() != "DRIVES.DAT") names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Death tests: the statement ends the process with a non-zero status.
inline bool ExitedNonZero(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }
