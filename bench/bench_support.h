#pragma once
// Small pieces the benchmark programs share: medians of timed rounds, rounds paired with an
// anchor, timed shell commands and where the other built programs are.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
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

inline double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
inline double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// The program and its anchor measured in turns, one pair a round; the ratios are taken pair by
// pair, so that a slow moment of the machine falls on both sides of one ratio.
struct Pairs {
    std::vector<double> ours, anchor;
    void Add(double o, double a) {
        ours.push_back(o);
        anchor.push_back(a);
    }
    std::vector<double> Ratios() const {
        std::vector<double> r;
        for (size_t i = 0; i < ours.size() && i < anchor.size(); ++i) r.push_back(anchor[i] > 0 ? ours[i] / anchor[i] : 0);
        return r;
    }
};

// One line bench/run reads: "pairs KEY: <ours> UNIT <anchor> UNIT ratio <min> <median> <max> over <n> pairs".
inline void PrintPairs(const char* key, const Pairs& p, const char* unit, double scale = 1) {
    const std::vector<double> r = p.Ratios();
    std::printf("pairs %s: korvedil %.3f %s anchor %.3f %s ratio min %.3f median %.3f max %.3f over %zu pairs\n", key,
                Median(p.ours) * scale, unit, Median(p.anchor) * scale, unit, Min(r), Median(r), Max(r), r.size());
}

// One line bench/run reads for a figure with no anchor: "rounds KEY: <min> <median> <max> UNIT over <n> rounds".
inline void PrintRounds(const char* key, const std::vector<double>& v, const char* unit, double scale = 1) {
    std::printf("rounds %s: min %.3f median %.3f max %.3f %s over %zu rounds\n", key, Min(v) * scale,
                Median(v) * scale, Max(v) * scale, unit, v.size());
}
