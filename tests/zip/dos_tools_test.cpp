// The built-in archivers on the platform's DOS services: names resolved as the platform
// resolves them (aliases included), directories searched by the DOS search.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "pkzip/pkzip.h"
#include "pkzipfix/pkzipfix.h"
#include "platform/dos.h"
#include "platform/drives_fixture.h"
#include "platform/programs.h"
#include "startup/builtins.h"
#include "zip/zipdir.h"
#include "ziplib/toolio.h"

using namespace zipfixtures;
using testsupport::Exists;
using testsupport::ReadFile;

namespace {

struct DosTools : DosDrives {
    void SetUp() override {
        DosDrives::SetUp();
        SetToolStandalone(false);
    }
    void TearDown() override {
        SetToolStandalone(true);
        DosDrives::TearDown();
    }
};

}  // namespace

// "*.*" takes a name without an extension, as the DOS search does.
TEST_F(DosTools, PkzipStarDotStarTakesNamesWithoutExtension) {
    Put(c / "README", "read me\n");
    Put(c / "A.TXT", "a\n");
    RunPkzip({"C:\\OUT.ZIP", "C:\\*.*"});
    ZipDirectory d = ReadZipDirectoryFromBytes(ReadFile(c / "OUT.ZIP"));
    ASSERT_EQ(d.count, 2);
    EXPECT_EQ(ZipMemberLineName(d.lines[1]), "A.TXT");
    EXPECT_EQ(ZipMemberLineName(d.lines[2]), "README");
}

// A bare name in the current DOS directory is resolved by the platform, so an archive with a
// host name that is not 8.3 is found by its alias.
TEST_F(DosTools, PkzipfixFindsAnArchiveByItsAlias) {
    std::string whole = BuildArchive({{RawMember{"ONE.TXT", "one"}}});
    Put(c / "DL/my archive.zip", whole.substr(0, whole.find(std::string("PK\x01\x02", 4))));
    Text alias = DosNameForHost(c / "DL", "my archive.zip");
    ASSERT_NE(alias.find('~'), Text::npos) << alias;
    SelectDrive("C:");
    ChangeDirectory("C:\\DL");
    RunPkzipFix({alias});
    EXPECT_TRUE(Exists(c / "DL/PKFIXED.ZIP"));
    EXPECT_EQ(Shell("unzip -tq '" + c / "DL/PKFIXED.ZIP'"), 0);
}

// A bare name is a file of the current DOS directory: a file of that name among the program's
// own files in the working directory is never taken for it.
TEST_F(DosTools, BareNameNeverReachesTheWorkingDirectory) {
    std::string whole = BuildArchive({{RawMember{"ONE.TXT", "one"}}});
    Put(work / "BROKEN.ZIP", whole.substr(0, whole.find(std::string("PK\x01\x02", 4))));
    SelectDrive("C:");
    ChangeDirectory("C:\\");
    RunPkzipFix({"BROKEN.ZIP"});
    EXPECT_FALSE(Exists(c / "PKFIXED.ZIP"));
    EXPECT_FALSE(Exists(work / "PKFIXED.ZIP"));
}

// The program's own data files named in its command lines are the working directory's,
// whatever the current DOS directory holds: the scanner's path list, and the member list.
TEST_F(DosTools, OwnDataFilesAreTheWorkingDirectorys) {
    RegisterBuiltins();
    Put(c / "DOCS/A.TXT", "a");
    Put(c / "DIRFILE1.DAT", "the user's own\r\n");
    Put(c / "ZIPLIST.DAT", "C:\\DOCS\\A.TXT\r\n");
    Put(work / "ZIPLIST.DAT", "C:\\DOCS\\B.TXT\r\n");
    Put(c / "DOCS/B.TXT", "b");
    SelectDrive("C:");
    ChangeDirectory("C:\\");
    RunExternalProgram("MARROWIN C:DIRFILE1.DAT");
    EXPECT_EQ(ReadFile(c / "DIRFILE1.DAT"), "the user's own\r\n");
    EXPECT_NE(ReadFile(work / "DIRFILE1.DAT").find("C:\\DOCS"), std::string::npos);
    RunExternalProgram("PKZIP -a D:\\OUT @ZIPLIST.DAT");
    ZipDirectory d = ReadZipDirectoryFromBytes(ReadFile(this->d / "OUT.ZIP"));
    ASSERT_EQ(d.count, 1);
    EXPECT_EQ(ZipMemberLineName(d.lines[1]), "B.TXT");
}
