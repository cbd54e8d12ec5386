// Deleting, renaming and counting the lines of files.
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/attributes.h"
#include "platform/dos.h"
#include "platform/errors.h"
#include "platform/host_paths.h"

namespace {

// rename that never replaces an existing target (EEXIST instead).
int RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef SYS_renameat2
    if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two mean that the file system or the kernel does not know the flag, so the check and
    // plain rename below take over. Other errors, EEXIST among them, are final.
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    struct stat st;
    // lstat does not follow links, so a dangling link at the target also counts as existing.
    if (lstat(to.c_str(), &st) == 0) return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

// Returns 0 or an errno value, not a DOS number; the caller translates it. ForgetDirectoryOf runs
// for both paths even when the rename failed.
int RenameHostEntry(const std::string& from, const std::string& to) {
    int error = RenameNoReplace(from, to);
    ForgetDirectoryOf(from);
    ForgetDirectoryOf(to);
    return error;
}

void DeleteFile(const Text& path) {
    SetLastErrorNumber(0);
    std::string host;
    struct stat st;
    if (!ResolveExistingForCall(path, host, st)) return;
    if (S_ISDIR(st.st_mode) || HostReadOnly(host, st)) {  // DOS deletes neither directories nor read-only files
        SetLastErrorNumber(75);
        return;
    }
    // errno is translated before ForgetDirectoryOf runs, since further calls could change it.
    if (unlink(host.c_str()) != 0) SetLastErrorNumber(DosErrorFromErrno(errno, false));
    ForgetDirectoryOf(host);
}

// The order of the checks decides which error is reported: length of the new path, source, target,
// drives, then an existing target. The new path is resolved only once the old one has been found.
void RenameFile(const Text& oldPath, const Text& newPath) {
    SetLastErrorNumber(0);
    if (newPath.empty() || newPath.size() > 64) {
        SetLastErrorNumber(64);
        return;
    }
    std::string from, to;
    struct stat st;
    DosTarget source, target;
    int error = ResolveExisting(oldPath, BareName::WorkingDirectory, from, st, &source);
    bool exists = false;
    if (!error) error = ResolveForCreate(newPath, BareName::WorkingDirectory, to, exists, &target);
    if (error) {
        SetLastErrorNumber(error);
        return;
    }
    // Tested before the existing target, so a rename across drives gives 74 even when the new name
    // is in use.
    if (source.drive != target.drive) {
        SetLastErrorNumber(74);
        return;
    }
    if (exists) {
        // the same entry under another spelling of its name changes nothing
        SetLastErrorNumber(to == from ? 0 : 58);
        return;
    }
    if (target.name.empty()) {
        SetLastErrorNumber(58);
        return;
    }
    int hostError = RenameHostEntry(from, to);
    // Caught ahead of the translation table, which would turn EEXIST into 75. It arises here when
    // the target appears after the check above.
    if (hostError == EEXIST)
        SetLastErrorNumber(58);
    else if (hostError == EACCES || hostError == EPERM)
        SetLastErrorNumber(75);
    else if (hostError)
        SetLastErrorNumber(DosErrorFromErrno(hostError, false));
}

// Counts carriage returns, plus one for text after the last of them: "A", CR, LF, "B" gives 2, and
// so does the same text with a closing CR LF. Lines parted by line feeds alone count as one.
// Returns -1 on failure, 0 for an empty file.
int CountTextLines(const Text& path, std::vector<char>& buffer) {
    SetLastErrorNumber(0);
    std::string host;
    struct stat st;
    int error = ResolveExisting(path, BareName::WorkingDirectory, host, st);
    if (!error && S_ISDIR(st.st_mode)) error = 75;
    int fd = error ? -1 : open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (!error && fd < 0) error = DosErrorFromErrno(errno, false);
    if (error) {
        SetLastErrorNumber(error);
        return -1;
    }
    // Checked after opening, so a missing file reports its own error first; the descriptor must be
    // closed here. An empty buffer would make read return 0, which looks like the end of the file.
    if (buffer.size() < 256) {
        close(fd);
        SetLastErrorNumber(83);
        return -1;
    }
    int count = 0;
    bool empty = true;
    // Stays -1 until a byte other than a line feed is seen. It lives outside the loop so that a CR
    // and LF split between two reads count the same.
    int lastNotLineFeed = -1;
    for (;;) {
        ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            int readError = DosErrorFromErrno(errno, false);
            close(fd);
            SetLastErrorNumber(readError);
            return -1;
        }
        if (n == 0) break;
        empty = false;
        for (ssize_t i = 0; i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(buffer[i]);
            if (c == 13) ++count;
            if (c != 10) lastNotLineFeed = c;
        }
    }
    close(fd);
    // an unterminated last line counts (a file of line feeds alone has no such line)
    if (!empty && lastNotLineFeed >= 0 && lastNotLineFeed != 13) ++count;
    return count;
}
