#pragma once
// Host access that never leaves a drive: every component of a path below a drive's root is
// resolved beneath that root, so a symbolic link leading out of the drive (or one swapped in
// after a listing was read) fails with EXDEV instead of being followed. Links whose targets lie
// inside the drive work as their targets. Drive -1 (the working directory) opens as it is.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

// While held, the drive roots opened for the calls below stay open, saving an open per call;
// released at once when hold is false (an open root keeps a stick from being unmounted).
void HoldDriveRoots(bool hold);
// open() of a host path found on the drive; -1 with errno.
int OpenOnDrive(int drive, const std::string& hostPath, int flags, mode_t mode = 0);
// OpenOnDrive by its own walk, one component at a time, as where the kernel lacks openat2.
int OpenOnDriveWalking(int drive, const std::string& hostPath, int flags, mode_t mode = 0);
// The directory holding hostPath, opened O_PATH beneath the drive's root, and the last
// component's name; -1 with errno. For unlinkat, renameat2, mkdirat and fstatat.
int OpenParentOnDrive(int drive, const std::string& hostPath, std::string& name);
// stat() of a host path with every link resolved beneath the drive's root; -1 with errno.
int StatOnDrive(int drive, const std::string& hostPath, struct stat& st);
// The drive whose host root holds the path (the longest such root); -1 when none does.
int DriveHoldingHostPath(const std::string& hostPath);
// Whether the entry dir/name, a symbolic link, has a target inside the drive.
bool LinkStaysOnDrive(int drive, const std::string& dir, const std::string& name);
