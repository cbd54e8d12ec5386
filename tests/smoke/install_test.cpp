// `cmake --install` into a temporary prefix lays the program out as a desktop program, and
// the installed starter runs it from there.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>

#include "support/session.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
    return names;
}

bool PngOfSide(const std::string& path, unsigned side) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    bool ok = image.width == side && image.height == side;
    png_image_free(&image);
    return ok;
}

int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Install, LaysOutADesktopProgram) {
    testsupport::TempDir prefix;
    ASSERT_EQ(Shell(std::string(KORVEDIL_CMAKE) + " --install " KORVEDIL_BIN_DIR " --prefix " + prefix.path +
                    " > " + (prefix / "install.log") + " 2>&1"),
              0)
        << testsupport::ReadFile(prefix / "install.log");
    const std::string p = prefix.path;

    EXPECT_EQ(Names(p + "/bin"), (std::set<std::string>{"korvedil", "korvedil-start"}));
    EXPECT_EQ(Names(p + "/libexec/korvedil"),
              (std::set<std::string>{"marrowin", "pageloom", "pkunzip", "pkzip", "pkzipfix", "quillset", "zip2exe"}));
    for (const char* name : {"FONT1.FNT", "FONT2.FNT", "SYS8X16.FNT", "SYS8X8.FNT", "workdir/COLORMOD.DAT"})
        EXPECT_TRUE(fs::is_regular_file(p + "/share/korvedil/" + name)) << name;
    // the program and the tools find the data directory from where they are
    EXPECT_TRUE(fs::is_regular_file(p + "/bin/" KORVEDIL_DATA_FROM_BIN "/SYS8X16.FNT"));
    EXPECT_TRUE(fs::is_regular_file(p + "/libexec/korvedil/" KORVEDIL_DATA_FROM_LIBEXEC "/SYS8X16.FNT"));

    for (unsigned side : {48u, 96u, 192u}) {
        std::string icon = p + "/share/icons/hicolor/" + std::to_string(side) + "x" + std::to_string(side) + "/apps/korvedil.png";
        EXPECT_TRUE(PngOfSide(icon, side)) << icon;
    }
    std::string entry = testsupport::ReadFile(p + "/share/applications/korvedil.desktop");
    EXPECT_NE(entry.find("\nExec=" + p + "/bin/korvedil-start\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=korvedil\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nCategories=System;FileTools;FileManager;\n"), std::string::npos) << entry;
    EXPECT_EQ(testsupport::ReadFile(p + "/share/man/man1/korvedil.1").rfind(".TH KORVEDIL 1", 0), 0u);
    EXPECT_EQ(testsupport::ReadFile(p + "/share/doc/korvedil/README.md"),
              testsupport::ReadFile(KORVEDIL_SOURCE_DIR "/README.md"));
    EXPECT_NE(testsupport::ReadFile(p + "/share/doc/korvedil/LICENSE").find("GNU GENERAL PUBLIC LICENSE"),
              std::string::npos);

    // The installed starter prepares its working directory and starts the program there.
    testsupport::TempDir home, drive;
    const std::string work = home / "work";
    testsupport::WriteFile(home / "SCRIPT.TXT", "close\n");
    fs::create_directories(work);
    testsupport::WriteFile(work + "/DRIVES.DAT", "C: " + drive.path + "\n");
    EXPECT_EQ(Shell("env HOME=" + home.path + " KORVEDIL_WORKDIR=" + work + " KORVEDIL_DISPLAY=headless KORVEDIL_SCRIPT=" +
                    (home / "SCRIPT.TXT") + " " + p + "/bin/korvedil-start > " + (home / "run.log") + " 2>&1"),
              0)
        << testsupport::ReadFile(home / "run.log");
    for (const char* name : {"FONT1.FNT", "FONT2.FNT", "COLORMOD.DAT", "USEREXIT.DAT", "END.DAT"})
        EXPECT_TRUE(fs::is_regular_file(work + "/" + name)) << name;
}
