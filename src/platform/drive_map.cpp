/*
 * Turns the text of a settings file into a table of drive letters and host directories.
 * LoadDriveMap looks for the file in the working directory and hands its text, with that
 * directory, to ParseDriveMap. It gets back a filled table, or the number and cause of the first
 * bad line, which it passes to FatalError. Roots from the file and the home directory go through
 * NormalizeHostPath, so they are stored absolute and without a trailing slash, except for "/"
 * itself.
 */
#include "platform/drive_map.h"

#include <dirent.h>
#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <vector>

#include "platform/errors.h"

// Works on the text alone without asking the disk, so symbolic links are not followed. The result
// starts with a slash even for a relative path: "/home/user/../x//" gives "/home/x", and "a/b"
// gives "/a/b".
std::string NormalizeHostPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            // At the root there is nothing to drop, so "/../a" becomes "/a".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (auto& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

bool ParseDriveMap(const std::string& content, const std::string& baseDirectory, DriveTable& table,
                   int& badLine, std::string& problem) {
    table = DriveTable{};
    std::istringstream in(content);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        line = line.substr(start);
        badLine = number;
        if (line.size() < 4 || !std::isalpha(static_cast<unsigned char>(line[0])) || line[1] != ':' ||
            (line[2] != ' ' && line[2] != '\t')) {
            problem = "expected a drive letter, a colon, a blank and a host directory";
            return false;
        }
        // The search finds something: trailing blanks are gone and the line has at least four
        // characters, so its last one is a non-blank at index 3 or later.
        std::string host = line.substr(line.find_first_not_of(" \t", 2));
        int drive = std::toupper(static_cast<unsigned char>(line[0])) - 'A';
        if (table.Mapped(drive)) {
            problem = std::string("drive ") + char('A' + drive) + ": is mapped twice";
            return false;
        }
        if (host[0] != '/') host = baseDirectory + "/" + host;
        table.root[drive] = NormalizeHostPath(host);
    }
    badLine = 0;
    return true;
}

namespace {

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return "/";
}

// The host name of a file of the working directory, matched without regard to case.
std::string FindInDirectory(const std::string& directory, const char* name) {
    std::string found;
    if (DIR* d = opendir(directory.c_str())) {
        while (dirent* e = readdir(d)) {
            if (strcasecmp(e->d_name, name) == 0) {
                found = e->d_name;
                if (found == name) break;  // an exact match wins over case variants
            }
        }
        closedir(d);
    }
    return found;
}

}  // namespace

DriveTable LoadDriveMap(const std::string& workingDirectory) {
    DriveTable table;
    std::string name = FindInDirectory(workingDirectory, "DRIVES.DAT");
    if (name.empty()) {
        table.root[2] = NormalizeHostPath(HomeDirectory());
        table.root[3] = "/";
        return table;
    }
    std::ifstream f(workingDirectory + "/" + name, std::ios::binary);
    if (!f) FatalError("DRIVES.DAT", "cannot be read");
    std::stringstream s;
    s << f.rdbuf();
    int badLine = 0;
    std::string problem;
    // An empty or comment-only file parses well and leaves a table without drives; the defaults
    // above apply only when no file is found.
    if (!ParseDriveMap(s.str(), workingDirectory, table, badLine, problem)) {
        std::string message = "line " + std::to_string(badLine) + ": " + problem;
        FatalError("DRIVES.DAT", message.c_str());
    }
    return table;
}
