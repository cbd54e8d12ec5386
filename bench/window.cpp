// The program in its SDL window under an X server (DISPLAY, with xdotool): the time from its
// start to its first drawn frame and its peak memory with the file list of a 30,000-file drive
// open, each beside a bare SDL window of the same size that presents one frame through SDL's
// software renderer, and its idle CPU and wake-ups at the drive list and at that file list.
// Fixtures live under /tmp.
// Usage: bench_window [files] [rounds] [idle-seconds]    (bench_window --bare-sdl: that window)
//
// The first frame is the first picture of the screen with the window's colours on it (X is
// read every 2 ms); wake-ups are the context switches of all the program's threads.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>

#include <cstring>
#include <set>

#include "program_runs.h"

namespace fs = std::filesystem;

namespace {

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

// The anchor: a window of the program's size, one frame of stripes through the software
// renderer onto the plain window surface, then waiting for events until it is told to quit.
int BareSdlWindow() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the window surface without GL behind it
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 960, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 640, 480) : nullptr;
    if (!texture) return 1;
    std::vector<uint32_t> pixels(640 * 480);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t((i % 640) / 40) * 0x0F0F0Fu;
    SDL_UpdateTexture(texture, nullptr, pixels.data(), 640 * 4);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    for (SDL_Event e; SDL_WaitEvent(&e) && e.type != SDL_QUIT;) {
    }
    SDL_Quit();
    return 0;
}

pid_t StartBareSdlWindow() {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execl("/proc/self/exe", "bench_window", "--bare-sdl", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Seconds from the start of a process to its first frame on the screen, and the process.
double TimeToFirstFrame(Display* x, pid_t (*start)(), pid_t& pid) {
    auto begin = BenchClock::now();
    pid = start();
    while (!ScreenDrawn(x) && SecondsSince(begin) < 20) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return SecondsSince(begin);
}

void WaitForEmptyScreen(Display* x) {
    for (int i = 0; i < 500 && ScreenDrawn(x); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string g_work;
pid_t StartWindowProgram() { return StartProgram(g_work, "sdl"); }

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare-sdl") == 0) return BareSdlWindow();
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
    MakeManyFiles(many, files);
    MakeWorkDirectory(work, "C: " + many + "\n");
    std::ofstream(work + "/YESLOG.DAT") << "1000\r\n";

    bool ok = !ScreenDrawn(x);  // the screen must start empty
    auto openList = [&](pid_t pid, unsigned long window) {
        TypeKey(window, "c", 1500);       // the tree of C:
        TypeKey(window, "Return", 2500);  // the file list of its root
        (void)pid;
    };

    g_work = work;
    Pairs firstFrame, peak;  // seconds and KiB, beside the bare SDL window
    std::vector<double> peakAtDrives;
    for (int r = 0; r < rounds; ++r) {
        double bareFrame = 0, bareKiB = 0;
        auto bare = [&] {
            pid_t bpid;
            bareFrame = TimeToFirstFrame(x, StartBareSdlWindow, bpid);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            bareKiB = double(StatusKiB(bpid, "VmHWM:"));
            StopProgram(bpid);
            WaitForEmptyScreen(x);
        };
        if (r % 2 == 0) bare();
        pid_t pid;
        const double frame = TimeToFirstFrame(x, StartWindowProgram, pid);
        unsigned long window = ProgramWindow(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        long atDrives = StatusKiB(pid, "VmHWM:");
        openList(pid, window);
        long atList = StatusKiB(pid, "VmHWM:");
        ok = ok && window != 0 && atDrives > 0 && atList > 0;
        StopProgram(pid);
        WaitForEmptyScreen(x);
        if (r % 2 == 1) bare();
        ok = ok && bareKiB > 0;
        firstFrame.Add(frame, bareFrame);
        peak.Add(double(atList), bareKiB);
        peakAtDrives.push_back(double(atDrives));
    }
    PrintPairs("window-first-frame", firstFrame, "ms", 1e3);
    PrintPairs("window-peak", peak, "KiB");
    PrintRounds("window-peak-drives", peakAtDrives, "KiB");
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
