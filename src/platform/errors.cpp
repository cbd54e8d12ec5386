/*
 * Keeps one error number for the process, translates host errno values into DOS numbers, and ends
 * the program on a fatal error. A later operation overwrites the number, so read it straight after
 * the call it belongs to.
 */
#include "platform/errors.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {
int g_lastError = 0;
}

int LastErrorNumber() { return g_lastError; }
int LastErrorFlag() { return g_lastError != 0 ? -1 : 0; }
void SetLastErrorNumber(int number) { g_lastError = number; }

// Every host failure becomes a DOS error number here and nowhere else.
int DosErrorFromErrno(int hostErrno, bool isPathLookup) {
    switch (hostErrno) {
    case 0: return 0;
    // A missing name is 76 in a path lookup and 53 otherwise.
    case ENOENT: return isPathLookup ? 76 : 53;
    case ENOTDIR: return 76;
    case EACCES:
    case EPERM:
    case EEXIST:      // an existing target refuses the request, as DOS does
    case EISDIR:
    case ENOTEMPTY: return 75;
    case EROFS: return 70;
    case ENOSPC:
    case EDQUOT: return 61;
    case EMFILE:
    case ENFILE: return 78;
    case EXDEV: return 74;
    case EBADF: return 52;
    case ENAMETOOLONG: return 64;
    case EIO: return 57;
    case ENOMEDIUM: return 71;
    default: return 127;
    }
}

void FatalError(const char* file, const char* problem) {
    // Flushed first so that ordinary output comes out ahead of the message.
    std::fflush(stdout);
    std::fprintf(stderr, "korvedil: %s: %s\n", file ? file : "?", problem ? problem : "fatal error");
    std::exit(1);
}
