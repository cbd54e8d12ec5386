#include "platform/dir_cache.h"

#include <sys/stat.h>
#include <time.h>

#include <cerrno>

#include "platform/alias.h"

namespace {

constexpr long long kSettleNanoseconds = 50'000'000;  // well above the coarse timestamp tick
constexpr size_t kMaxCachedEntries = 400'000;

std::unordered_map<std::string, std::shared_ptr<DirListing>> g_cache;
size_t g_cachedEntries = 0;

Text UpperAscii(const Text& t) {
    Text u = t;
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return u;
}

std::shared_ptr<DirListing> ReadListing(const std::string& path, const struct stat& st, int& error) {
    DIR* d = opendir(path.c_str());
    if (!d) {
        error = errno;
        return nullptr;
    }
    auto listing = std::make_shared<DirListing>();
    listing->device = st.st_dev;
    listing->inode = st.st_ino;
    listing->changeSeconds = st.st_mtim.tv_sec;
    listing->changeNanoseconds = st.st_mtim.tv_nsec;
    std::vector<std::string> hosts;
    errno = 0;
    while (dirent* e = readdir(d)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        listing->entries.push_back({n, {}, e->d_type});
        hosts.push_back(n);
    }
    closedir(d);
    std::vector<Text> names = DosNamesForDirectory(hosts);
    listing->byDos.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        listing->entries[i].dos = std::move(names[i]);
        listing->byDos.emplace(listing->entries[i].dos, int(i));
    }
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long long age = (now.tv_sec - st.st_mtim.tv_sec) * 1'000'000'000LL + (now.tv_nsec - st.st_mtim.tv_nsec);
    listing->settled = age >= kSettleNanoseconds;
    return listing;
}

}  // namespace

int DirListing::Find(const Text& dosName) const {
    auto it = byDos.find(UpperAscii(dosName));
    if (it != byDos.end()) return it->second;
    return FindHost(dosName);
}

int DirListing::FindHost(const std::string& hostName) const {
    if (byHost.empty() && !entries.empty()) {
        auto& map = const_cast<std::unordered_map<std::string, int>&>(byHost);
        map.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) map.emplace(entries[i].host, int(i));
    }
    auto it = byHost.find(hostName);
    return it == byHost.end() ? -1 : it->second;
}

std::shared_ptr<const DirListing> GetDirectoryListing(const std::string& hostDirectory, int& error) {
    struct stat st;
    if (stat(hostDirectory.c_str(), &st) != 0) {
        error = errno;
        return nullptr;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = ENOTDIR;
        return nullptr;
    }
    auto it = g_cache.find(hostDirectory);
    if (it != g_cache.end()) {
        const DirListing& l = *it->second;
        if (l.settled && l.device == st.st_dev && l.inode == st.st_ino &&
            l.changeSeconds == st.st_mtim.tv_sec && l.changeNanoseconds == st.st_mtim.tv_nsec)
            return it->second;
        g_cachedEntries -= l.entries.size();
        g_cache.erase(it);
    }
    auto listing = ReadListing(hostDirectory, st, error);
    if (!listing) return nullptr;
    if (g_cachedEntries + listing->entries.size() > kMaxCachedEntries) {
        g_cache.clear();
        g_cachedEntries = 0;
    }
    g_cachedEntries += listing->entries.size();
    g_cache[hostDirectory] = listing;
    error = 0;
    return listing;
}

bool HasDirectoryListing(const std::string& hostDirectory) { return g_cache.count(hostDirectory) != 0; }

void ForgetDirectoryListing(const std::string& hostDirectory) {
    auto it = g_cache.find(hostDirectory);
    if (it == g_cache.end()) return;
    g_cachedEntries -= it->second->entries.size();
    g_cache.erase(it);
}

void ForgetAllDirectoryListings() {
    g_cache.clear();
    g_cachedEntries = 0;
}
