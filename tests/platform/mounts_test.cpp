// Write-protected and full disks need a real mount: a small tmpfs, read-only bind of it.
// Only the host's administrator can mount; everyone else skips.
#include <sys/mount.h>

#include "drives_fixture.h"

struct MountedDrives : DosDrives {
    std::string small, readOnly;
    bool mountedSmall = false, mountedReadOnly = false;

    void SetUp() override {
        DosDrives::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
        small = c / "small";
        readOnly = c / "ro";
        testsupport::fs::create_directory(small);
        testsupport::fs::create_directory(readOnly);
        if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
        mountedSmall = true;
        Put(small + "/INSIDE.TXT", "data");
        if (mount(small.c_str(), readOnly.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            !(mountedReadOnly = true) ||
            mount(nullptr, readOnly.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            GTEST_SKIP() << "cannot make a read-only bind mount: " << strerror(errno);
        MapDrives("C: " + c.path + "\nF: " + small + "\nW: " + readOnly + "\n");
    }
    void TearDown() override {
        if (mountedReadOnly) umount2(readOnly.c_str(), MNT_DETACH);
        if (mountedSmall) umount2(small.c_str(), MNT_DETACH);
        DosDrives::TearDown();
    }
};

TEST_F(MountedDrives, WriteProtectedDisk) {
    EXPECT_EQ(FileExists("W:\\INSIDE.TXT"), -1);
    EXPECT_FALSE(WriteWholeFile("W:\\NEW.TXT", "x"));
    EXPECT_EQ(LastErrorNumber(), 70);
    EXPECT_FALSE(AppendToFile("W:\\INSIDE.TXT", "x"));
    EXPECT_EQ(LastErrorNumber(), 70);
    DeleteFile("W:\\INSIDE.TXT");
    EXPECT_EQ(LastErrorNumber(), 70);
    MakeDirectory("W:\\DIR");
    EXPECT_EQ(LastErrorNumber(), 70);
    RenameFile("W:\\INSIDE.TXT", "W:\\OTHER.TXT");
    EXPECT_EQ(LastErrorNumber(), 70);
    SetFileAttributes("W:\\INSIDE.TXT", kAttrReadOnly);
    EXPECT_EQ(LastErrorNumber(), 70);
    SetVolumeLabel("W", "LABEL");
    EXPECT_NE(LastErrorNumber(), 0);
}

TEST_F(MountedDrives, FullDisk) {
    EXPECT_GT(DiskTotalBytes("F"), 0);
    EXPECT_LE(DiskTotalBytes("F"), 64 * 1024);
    EXPECT_FALSE(WriteWholeFile("F:\\BIG.DAT", std::string(200 * 1024, 'b')));
    EXPECT_EQ(LastErrorNumber(), 61);
    EXPECT_FALSE(AppendToFile("F:\\INSIDE.TXT", std::string(200 * 1024, 'b')));
    EXPECT_EQ(LastErrorNumber(), 61);
    EXPECT_LT(DiskFreeBytes("F"), 64 * 1024);
}

TEST_F(MountedDrives, LooksLikeFilesystemWithoutTrouble) {
    EXPECT_EQ(DriveReady("W"), -1);
    EXPECT_EQ(CountMatchingFiles("F:\\*.*"), 1);
    // a copy of the drive in a subdirectory of C: shows the same files under C:
    EXPECT_EQ(CountMatchingFiles("C:\\SMALL\\*.*"), 1);
}
