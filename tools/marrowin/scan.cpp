// The list of a drive: the platform walks the directories, the scanner joins their DOS names
// into full paths, one CR LF line each, in one output buffer for the whole drive.
#include <vector>

#include "marrowin/marrowin.h"

namespace {

struct PathLines {
    std::string& out;
    std::string path;          // the directory last listed, from the drive prefix on
    std::vector<size_t> ends;  // ends[d]: where the path of its ancestor at depth d ends
};

void AddLine(void* context, int depth, std::string_view dosName) {
    PathLines& lines = *static_cast<PathLines*>(context);
    if (lines.ends.size() <= size_t(depth)) lines.ends.resize(depth + 1);
    lines.path.resize(lines.ends[depth - 1]);
    lines.path += '\\';
    lines.path += dosName;
    lines.ends[depth] = lines.path.size();
    lines.out += lines.path;
    lines.out += "\r\n";
}

}  // namespace

ScanResult ScanDirectoryTree(const std::string& hostRoot, const Text& drivePrefix,
                             const ScanOptions& options, std::string& out) {
    PathLines lines{out, drivePrefix, {drivePrefix.size()}};
    return WalkDirectoryTree(hostRoot, options, AddLine, &lines);
}
