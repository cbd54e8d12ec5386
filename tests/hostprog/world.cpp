/*
 * Holds one set of temporary directories for the whole process and lets a global test environment
 * enter it as the DOS working directory before the tests run, after which each test's SetUp resets
 * drives and screen and the helpers read back what was printed.
 */
#include "world.h"

#include "support/dos_workdir.h"
#include "support/screen_text.h"

namespace hostprogtest {

World& TheWorld();

namespace {

struct WorldEnvironment : testing::Environment {
    World* world = &TheWorld();
    testsupport::DosWorkingDirectory dos;
    void SetUp() override {
        dos.Enter(world->work.path(), "C: " + world->c.path() + "\nA: " + world->a.path() + "\n");
    }
    void TearDown() override { dos.Leave(); }
};

[[maybe_unused]] testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new WorldEnvironment);

}  // namespace

// Built on first use, so the environment created during static initialisation can already take its
// address.
World& TheWorld() {
    static World world;
    return world;
}

std::string ScreenText() {
    std::string all;
    for (int row = 0; row < kTextRows; ++row) {
        std::string line = testsupport::TextScreenRow(row);
        // A blank row finds no position, and npos + 1 wraps to 0, which leaves an empty line.
        all += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    return all;
}

int ScreenCount(const std::string& text) { return testsupport::CountOccurrences(ScreenText(), text); }

void HostTest::SetUp() {
    std::filesystem::remove(world.work / "PROGRAMS.DAT");
    platformtest::UseHeadlessScript({});
    // C: comes last so that it stays the current drive.
    RunExternalProgram("A:");
    RunExternalProgram("CD \\");
    RunExternalProgram("C:");
    RunExternalProgram("CD \\");
    EnterTextMode();
}

void HostTest::TearDown() { std::filesystem::remove(world.work / "PROGRAMS.DAT"); }

}  // namespace hostprogtest
