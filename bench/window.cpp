// The program in its SDL window under an X server (DISPLAY, with xdotool): the time from its
// start to its first drawn frame, its peak memory with the file list of a 30,000-file drive
// open beside the same window at the drive list, and its idle CPU and wake-ups at the drive
// list and at that file list. Fixtures live under /tmp.
// Usage: bench_window [files] [rounds] [idle-seconds]
//
// The first frame is the first picture of the screen with the window's colours on it (X is
// read every 2 ms); wake-ups are the context switches of all the program's threads.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>

#include <cstring>
#include <set>

#include "program_runs.h"

namespace fs = std::filesystem;

namespace {

void MakeFiles(const std::string& dir, int count) {
    for (int i = 0; i < count; ++i) {
        char name[64];
        if (i % 10 == 9)
            std::snprintf(name, sizeof name, "/Long file name %06d.data", i);
        else
            std::snprintf(name, sizeof name, "/F%07d.TXT", i);
        int fd = open((dir + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            if (ftruncate(fd, off_t(i % 5000)) != 0) std::perror("ftruncate");
            close(fd);
        }
    }
}

// The screen shows a drawn frame: more than two colours on it (an empty root and a window not
// yet drawn have one or two).
bool ScreenDrawn(Display* x) {
    Window root = DefaultRootWindow(x);
    XWindowAttributes a;
    XGetWindowAttributes(x, root, &a);
    XImage* image = XGetImage(x, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image) return false;
    std::set<unsigned long> colours;
    for (int y = 0; y < a.height && colours.size() <= 2; y += 2)
        for (int xx = 0; xx < a.width && colours.size() <= 2; xx += 2) colours.insert(XGetPixel(image, xx, y));
    XDestroyImage(image);
    return colours.size() > 2;
}

long StatusKiB(pid_t pid, const char* field) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(f, line);)
        if (line.compare(0, std::strlen(field), field) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// CPU nanoseconds and context switches of every thread of the process.
struct Usage {
    double cpuNs = 0;
    double switches = 0;
};
Usage ThreadUsage(pid_t pid) {
    Usage u;
    const std::string taskDir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(taskDir.c_str());
    if (!d) return u;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string t = taskDir + "/" + e->d_name;
        double ns = 0;
        if (std::ifstream(t + "/schedstat") >> ns) u.cpuNs += ns;
        std::ifstream status(t + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                u.switches += std::atof(line.c_str() + line.find(':') + 1);
    }
    closedir(d);
    return u;
}

// Idle CPU (per cent of one core) and wake-ups a second over slices of the given length.
void MeasureIdle(pid_t pid, int slices, double sliceSeconds, std::vector<double>& cpu, std::vector<double>& wakeups) {
    for (int i = 0; i < slices; ++i) {
        Usage before = ThreadUsage(pid);
        auto start = BenchClock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(sliceSeconds));
        Usage after = ThreadUsage(pid);
        double seconds = SecondsSince(start);
        cpu.push_back((after.cpuNs - before.cpuNs) / 1e9 / seconds * 100);
        wakeups.push_back((after.switches - before.switches) / seconds);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 30000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const double idleSeconds = argc > 3 ? std::atof(argv[3]) : 30;
    if (!WindowToolsPresent()) {
        std::printf("no X display or no xdotool: nothing measured\n");
        return 1;
    }
    Display* x = XOpenDisplay(nullptr);
    if (!x) return 1;
    char tmpl[] = "/tmp/korvedil-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string root = tmpl, work = root + "/work", many = root + "/many";
    fs::create_directories(many);
    MakeFiles(many, files);
    MakeWorkDirectory(work, "C: " + many + "\n");
    std::ofstream(work + "/YESLOG.DAT") << "1000\r\n";

    bool ok = !ScreenDrawn(x);  // the screen must start empty
    auto openList = [&](pid_t pid, unsigned long window) {
        TypeKey(window, "c", 1500);       // the tree of C:
        TypeKey(window, "Return", 2500);  // the file list of its root
        (void)pid;
    };

    std::vector<double> firstFrame;
    Pairs peak;  // KiB: at the file list beside the drive list of the same run
    for (int r = 0; r < rounds; ++r) {
        auto start = BenchClock::now();
        pid_t pid = StartProgram(work, "sdl");
        while (!ScreenDrawn(x) && SecondsSince(start) < 20) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        firstFrame.push_back(SecondsSince(start));
        unsigned long window = ProgramWindow(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        long atDrives = StatusKiB(pid, "VmHWM:");
        openList(pid, window);
        long atList = StatusKiB(pid, "VmHWM:");
        peak.Add(double(atList), double(atDrives));
        ok = ok && window != 0 && atDrives > 0 && atList > 0;
        StopProgram(pid);
        for (int i = 0; i < 500 && ScreenDrawn(x); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    PrintRounds("window-first-frame", firstFrame, "ms", 1e3);
    PrintPairs("window-peak", peak, "KiB");
    std::fflush(stdout);

    // one run sits idle at the drive list, then at the file list, each for idleSeconds in slices
    const int slices = std::max(rounds, 1);
    pid_t pid = StartProgram(work, "sdl");
    unsigned long window = ProgramWindow(pid);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::vector<double> cpuDrives, wakeDrives, cpuList, wakeList;
    MeasureIdle(pid, slices, idleSeconds / slices, cpuDrives, wakeDrives);
    openList(pid, window);
    MeasureIdle(pid, slices, idleSeconds / slices, cpuList, wakeList);
    ok = ok && window != 0 && kill(pid, 0) == 0;
    StopProgram(pid);
    PrintRounds("idle-drives-cpu", cpuDrives, "%");
    PrintRounds("idle-drives-wakeups", wakeDrives, "/s");
    PrintRounds("idle-list-cpu", cpuList, "%");
    PrintRounds("idle-list-wakeups", wakeList, "/s");
    std::printf("%d files on C:, idle over %.0f s at each place in %d slices, %s\n", files, idleSeconds, slices,
                ok ? "every run complete" : "A RUN FAILED");
    XCloseDisplay(x);
    std::error_code ec;
    fs::remove_all(root, ec);
    return ok ? 0 : 1;
}
