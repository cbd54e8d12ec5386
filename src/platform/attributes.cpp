#include "platform/attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/errors.h"
#include "platform/host_paths.h"

namespace {

constexpr const char* kDosAttrib = "user.DOSATTRIB";
constexpr int kKeptBits = kAttrHidden | kAttrSystem | kAttrArchive;

// The attribute value stored on the file, or -1 when there is none (or it is unreadable).
int StoredAttributes(const std::string& hostPath) {
    char buffer[64];
    ssize_t n = getxattr(hostPath.c_str(), kDosAttrib, buffer, sizeof buffer - 1);
    if (n <= 2) return -1;
    buffer[n] = 0;
    if (buffer[0] != '0' || (buffer[1] != 'x' && buffer[1] != 'X')) return -1;
    char* end = nullptr;
    long value = std::strtol(buffer + 2, &end, 16);
    if (end == buffer + 2) return -1;
    return int(value & 0xFF);
}

}  // namespace

int HostAttributes(const std::string& hostPath, const std::string& hostName, const struct stat& st) {
    bool directory = S_ISDIR(st.st_mode);
    int stored = StoredAttributes(hostPath);
    int attributes = stored >= 0 ? (stored & kKeptBits) : (directory ? 0 : kAttrArchive);
    if (!OwnerWritable(st)) attributes |= kAttrReadOnly;
    if (!hostName.empty() && hostName[0] == '.') attributes |= kAttrHidden;
    if (directory) attributes |= kAttrDirectory;
    return attributes;
}

int GetFileAttributes(const Text& path) {
    SetLastErrorNumber(0);
    std::string host;
    struct stat st;
    if (!ResolveExistingForCall(path, host, st)) return -1;
    return HostAttributes(host, host.substr(host.rfind('/') + 1), st);
}

void SetFileAttributes(const Text& path, int attributes) {
    SetLastErrorNumber(0);
    std::string host;
    struct stat st;
    if (!ResolveExistingForCall(path, host, st)) return;
    if (attributes & (kAttrVolume | (S_ISDIR(st.st_mode) ? 0 : kAttrDirectory))) {
        SetLastErrorNumber(75);  // DOS refuses to make a file a directory or a label
        return;
    }
    // user.* attributes need write access: the write bit is set while the attribute is written
    mode_t mode = st.st_mode & 07777;
    mode_t wanted = (attributes & kAttrReadOnly) ? (mode & ~mode_t(S_IWUSR)) : (mode | S_IWUSR);
    if (!(mode & S_IWUSR) && chmod(host.c_str(), mode | S_IWUSR) != 0) {
        SetLastErrorNumber(DosErrorFromErrno(errno, false));
        return;
    }
    bool directory = S_ISDIR(st.st_mode);
    int value = (attributes & (kKeptBits | kAttrReadOnly)) | (directory ? kAttrDirectory : 0);
    char text[16];
    int n = std::snprintf(text, sizeof text, "0x%x", value);
    int hostError = setxattr(host.c_str(), kDosAttrib, text, size_t(n), 0) == 0 ? 0 : errno;
    if ((mode | S_IWUSR) != wanted && chmod(host.c_str(), wanted) != 0) {
        SetLastErrorNumber(DosErrorFromErrno(errno, false));
        return;
    }
    if (hostError == 0) return;
    if (hostError == ENOTSUP) {
        // Without extended attributes only the defaults can be kept: say so when more was asked.
        std::string name = host.substr(host.rfind('/') + 1);
        int defaults = (directory ? 0 : kAttrArchive) | (name[0] == '.' ? kAttrHidden : 0);
        if ((attributes & kKeptBits) != defaults) SetLastErrorNumber(75);
        return;
    }
    SetLastErrorNumber(DosErrorFromErrno(hostError, false));
}
