// The first parallel printer: a host file (appended) or a command fed through a pipe.
#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/dos.h"
#include "platform/errors.h"
#include "platform/textops.h"

namespace {

struct PipePrinter {
    std::string command;
    pid_t pid = -1;
    int fd = -1;
};
PipePrinter g_pipe;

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

void AtExitClose() { ClosePrinter(); }

// The write end of the pipe to the printer command, started (without a shell) when needed.
int PipeTo(const std::string& command) {
    if (g_pipe.fd >= 0 && g_pipe.command == command) {
        int status;
        if (waitpid(g_pipe.pid, &status, WNOHANG) == 0) return g_pipe.fd;
        close(g_pipe.fd);  // the command has ended: start it again
        g_pipe = PipePrinter{};
    }
    ClosePrinter();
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
    pid_t pid = fork();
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
        waitpid(pid, nullptr, 0);
        return -1;
    }
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        signal(SIGPIPE, SIG_IGN);  // a printer command that quits must not end the program
        std::atexit(AtExitClose);
    }
    g_pipe = PipePrinter{command, pid, fds[1]};
    return g_pipe.fd;
}

// Sends bytes to the printer; false when the target cannot be opened or takes them.
bool Send(const Text& bytes) {
    std::string target = PrinterTarget();
    if (!target.empty() && target[0] == '|') {
        int fd = PipeTo(target.substr(1));
        if (fd < 0) return false;
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ClosePrinter();
                return false;
            }
            done += size_t(n);
        }
        return true;
    }
    // a host path, relative ones from the working directory (the process never changes it)
    int fd = open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    ssize_t n = bytes.empty() ? 0 : write(fd, bytes.data(), bytes.size());
    bool ok = n == ssize_t(bytes.size());
    return close(fd) == 0 && ok;
}

}  // namespace

void ClosePrinter() {
    if (g_pipe.fd < 0) return;
    close(g_pipe.fd);
    waitpid(g_pipe.pid, nullptr, 0);
    g_pipe = PipePrinter{};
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
