// The first parallel printer: a host file (appended) or a command fed through a pipe.
#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/dos.h"
#include "platform/errors.h"
#include "platform/textops.h"

namespace {

// A target that can be slow to take bytes, kept open for the job: a command's pipe, a FIFO
// with a reader, a device. Its descriptor never blocks; what it cannot take waits in queue.
struct Stream {
    std::string target;  // as PRINTER.DAT names it
    int fd = -1;
    pid_t command = -1;
    std::string queue;
    size_t sent = 0;  // bytes of queue already taken
};
Stream g_stream;
std::vector<pid_t> g_children;  // printer commands and feeders not yet collected

// Collects the children that have ended, without waiting for the others.
void Collect() {
    std::erase_if(g_children, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
}

bool Running(pid_t child) { return std::find(g_children.begin(), g_children.end(), child) != g_children.end(); }

// The target of PRINTER.DAT's first item, or LPT1.TXT in the working directory.
std::string PrinterTarget() {
    int saved = LastErrorNumber();
    std::string content;
    Text item;
    std::string target = "LPT1.TXT";
    if (FileExists("PRINTER.DAT") && ReadWholeFile("PRINTER.DAT", content) && FirstItem(content, item) &&
        !TrimBlanks(item).empty())
        target = TrimBlanks(item);
    SetLastErrorNumber(saved);
    return target;
}

std::vector<std::string> SplitBlanks(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

void AtExitClose() {
    ClosePrinter();
    Collect();
}

void HookOnce() {
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    signal(SIGPIPE, SIG_IGN);  // a printer that goes away must not end the program
    std::atexit(AtExitClose);
}

// Starts the printer command (without a shell) on a pipe; the pipe's write end, or -1.
int StartCommand(const std::string& command, pid_t& pid) {
    std::vector<std::string> words = SplitBlanks(command);
    if (words.empty()) return -1;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    // a report through the pipe tells whether exec worked
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    pid = fork();
    if (pid == 0) {
        dup2(fds[0], 0);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        signal(SIGPIPE, SIG_DFL);
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        int e = errno;
        (void)!write(report[1], &e, sizeof e);
        _exit(127);
    }
    close(fds[0]);
    close(report[1]);
    if (pid < 0) {
        close(fds[1]);
        close(report[0]);
        return -1;
    }
    int e = 0;
    ssize_t n = read(report[0], &e, sizeof e);
    close(report[0]);
    if (n > 0) {
        close(fds[1]);
        waitpid(pid, nullptr, 0);  // it ends at once
        return -1;
    }
    g_children.push_back(pid);
    // only our end stops blocking; the command reads its input as usual
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    return fds[1];
}

// Writes what the target takes now; false when it takes nothing any more (a command that ended
// early, a FIFO whose reader left).
bool Flush() {
    Stream& s = g_stream;
    while (s.sent < s.queue.size()) {
        ssize_t n = write(s.fd, s.queue.data() + s.sent, s.queue.size() - s.sent);
        if (n > 0) {
            s.sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        return false;
    }
    if (s.sent == s.queue.size()) {
        s.queue.clear();
        s.sent = 0;
    } else if (s.sent > (1u << 16) && s.sent * 2 > s.queue.size()) {
        s.queue.erase(0, s.sent);
        s.sent = 0;
    }
    return true;
}

void Drop() {
    if (g_stream.fd >= 0) close(g_stream.fd);
    g_stream = Stream{};
}

// Writes all of data to fd, waiting as long as the reader takes; used where waiting is allowed.
void WriteAllWaiting(int fd, const char* data, size_t size) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= size_t(n);
    }
}

// Hands the bytes still queued to a child process that feeds them to the stream and ends; the
// child keeps only the stream's descriptor, so that a window or file of ours never outlives us.
void HandOverQueue() {
    const char* data = g_stream.queue.data() + g_stream.sent;
    const size_t size = g_stream.queue.size() - g_stream.sent;
    const int fd = g_stream.fd;
    const long openMax = std::min(sysconf(_SC_OPEN_MAX), 65536L);
    pid_t pid = fork();
    if (pid == 0) {
        int keep = fd;
        if (fd != 3) keep = dup2(fd, 3);
        if (keep == 3 && close_range(4, ~0u, 0) != 0)
            for (long i = 4; i < openMax; ++i) close(int(i));
        if (keep >= 0) WriteAllWaiting(keep, data, size);
        _exit(0);
    }
    if (pid > 0) g_children.push_back(pid);
    else WriteAllWaiting(fd, data, size);  // no process to be had: better late than lost
}

// Sends bytes to the printer; false when the target cannot be opened or takes them.
bool Send(const Text& bytes) {
    Collect();
    const std::string target = PrinterTarget();
    if (g_stream.fd >= 0 && g_stream.target != target) ClosePrinter();
    if (g_stream.fd >= 0 && g_stream.command > 0 && !Running(g_stream.command)) Drop();  // ended: start again
    if (g_stream.fd < 0) {
        if (target.empty()) return false;
        if (target[0] == '|') {
            pid_t pid = -1;
            int fd = StartCommand(target.substr(1), pid);
            if (fd < 0) return false;
            g_stream = Stream{target, fd, pid, {}, 0};
        } else {
            // a host path, relative ones from the working directory (the process never changes
            // it); opening a FIFO without a reader fails at once (ENXIO) instead of waiting
            int fd = open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
            if (fd < 0) return false;
            struct stat st;
            if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
                ssize_t n = bytes.empty() ? 0 : write(fd, bytes.data(), bytes.size());
                bool ok = n == ssize_t(bytes.size());
                return close(fd) == 0 && ok;
            }
            g_stream = Stream{target, fd, -1, {}, 0};
        }
        HookOnce();
    }
    g_stream.queue += bytes;
    if (Flush()) return true;
    Drop();
    return false;
}

}  // namespace

void ClosePrinter() {
    Collect();
    if (g_stream.fd < 0) return;
    if (Flush() && g_stream.sent < g_stream.queue.size()) HandOverQueue();
    Drop();
}

int PrinterChildrenRunning() {
    Collect();
    return int(g_children.size());
}

int PrinterReady(int port) {
    SetLastErrorNumber(0);
    if (port != 1) return kFalse;
    // The space is taken back by the backspace; both really reach the printer.
    bool ready = Send(" ") && Send("\b");
    SetLastErrorNumber(ready ? 0 : 25);
    return ready ? kTrue : kFalse;
}

void PrinterWrite(const Text& bytes) {
    SetLastErrorNumber(0);
    if (!Send(bytes)) SetLastErrorNumber(25);
}
