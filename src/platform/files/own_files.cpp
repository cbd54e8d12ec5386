#include "platform/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"
#include "platform/files/host_paths.h"

namespace {

OwnFile ReadOpened(int fd, std::string& content, size_t limit) {
    struct stat st;
    if (fstat(fd, &st) != 0) return OwnFile::Unreadable;
    if (!S_ISREG(st.st_mode)) return OwnFile::NotAFile;  // swapped in after the first look
    if (uint64_t(st.st_size) > limit) return OwnFile::TooLarge;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return OwnFile::Unreadable;
        if (n == 0) return OwnFile::Read;
        content.append(buffer, size_t(n));
        if (content.size() > limit) return OwnFile::TooLarge;  // it grows while being read
        // a short read that reaches the size the file had is its end (pseudo files show none)
        if (st.st_size > 0 && size_t(n) < sizeof buffer && content.size() >= uint64_t(st.st_size))
            return OwnFile::Read;
    }
}

// A file found by its stat (st): nothing but a regular file is opened, since opening a FIFO for
// reading waits for a writer.
OwnFile ReadFound(const std::string& hostPath, const struct stat& st, std::string& content, size_t limit) {
    if (!S_ISREG(st.st_mode)) return OwnFile::NotAFile;
    int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? OwnFile::Missing : OwnFile::Unreadable;
    OwnFile result = ReadOpened(fd, content, limit);
    close(fd);
    if (result != OwnFile::Read) content.clear();
    return result;
}

}  // namespace

OwnFile ReadRegularFile(const std::string& hostPath, std::string& content, size_t limit) {
    content.clear();
    struct stat st;
    if (stat(hostPath.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? OwnFile::Missing : OwnFile::Unreadable;
    return ReadFound(hostPath, st, content, limit);
}

OwnFile ReadOwnFile(const Text& name, std::string& content, size_t limit) {
    content.clear();
    std::string host;
    struct stat st;
    int error = ResolveExisting(name, BareName::WorkingDirectory, host, st);
    if (error == 53 || error == 76) return OwnFile::Missing;
    if (error) return OwnFile::Unreadable;
    return ReadFound(host, st, content, limit);
}

const char* OwnFileProblem(OwnFile result) {
    switch (result) {
    case OwnFile::Read: return "was read";
    case OwnFile::Missing: return "is missing";
    case OwnFile::NotAFile: return "is not a regular file (a FIFO, a device or a directory)";
    case OwnFile::TooLarge: return "is too large (more than 1 MiB)";
    case OwnFile::Unreadable: break;
    }
    return "cannot be read";
}

bool ReadOptionalOwnFile(const Text& name, std::string& content) {
    OwnFile result = ReadOwnFile(name, content);
    if (result == OwnFile::Unreadable) FatalError(name.c_str(), OwnFileProblem(result));
    return result == OwnFile::Read;
}

std::string ReadRequiredOwnFile(const Text& name) {
    std::string content;
    OwnFile result = ReadOwnFile(name, content);
    if (result == OwnFile::Missing) {
        // started by hand in some other directory, most likely: say where it looked and what helps
        char here[4096];
        std::string problem = std::string("is missing in the working directory ") +
                              (getcwd(here, sizeof here) ? here : ".") +
                              " (korvedil-start, or scripts/run in the source tree, prepares one)";
        FatalError(name.c_str(), problem.c_str());
    }
    if (result != OwnFile::Read) FatalError(name.c_str(), OwnFileProblem(result));
    return content;
}
