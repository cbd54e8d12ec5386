#pragma once
// Small pieces the benchmark programs share: medians of timed rounds, timed shell commands
// and where the other built programs are.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The wall time of a shell command in seconds; a failure is reported on stderr.
inline double RunSeconds(const std::string& command) {
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(command.c_str());
    auto end = std::chrono::steady_clock::now();
    if (rc != 0) std::fprintf(stderr, "command failed (%d): %s\n", rc, command.c_str());
    return std::chrono::duration<double>(end - start).count();
}

// The directory of this executable: the build directory, beside the program and the tools.
inline std::string ExecutableDirectory() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}
