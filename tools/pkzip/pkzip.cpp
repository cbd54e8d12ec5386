#include "pkzip/pkzip.h"

#include <dirent.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/file_search.h"
#include "ziplib/names.h"
#include "ziplib/ratio.h"
#include "ziplib/toolio.h"

namespace {

enum class Action { Add, Update, Freshen, Delete };

struct Options {
    Action action = Action::Add;
    int level = 6;           // deflate level; 0 stores
    bool keepPaths = false;  // -p: store the directory part of relative names
};

struct Input {
    std::string host;  // host file
    Text member;       // name stored in the archive
};

Text Upper(Text t) {
    for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

void ParseOption(const Text& option, Options& o) {
    Text body = Upper(option.substr(1));
    if (body == "A") o.action = Action::Add;
    else if (body == "U") o.action = Action::Update;
    else if (body == "F") o.action = Action::Freshen;
    else if (body == "D") o.action = Action::Delete;
    else if (body == "EX") o.level = 9;
    else if (body == "EN" || body == "E") o.level = 6;
    else if (body == "EF") o.level = 3;
    else if (body == "ES") o.level = 1;
    else if (body == "E0") o.level = 0;
    else if (body == "P") o.keepPaths = true;
    else ToolPrint("  PKZIP: Warning! unknown option " + option + " ignored");
}

// The stored name of a file argument: its last component, or with -p its relative path.
Text MemberNameFor(const Text& argument, const Options& o) {
    Text name = argument;
    if (!o.keepPaths || (!ToolStandalone() && name.find(':') != Text::npos) ||
        (!name.empty() && (name[0] == '\\' || name[0] == '/'))) {
        name = ToolBaseName(argument);
    }
    std::replace(name.begin(), name.end(), '\\', '/');
    return ToolStandalone() ? name : Upper(name);
}

// Expands one file argument (which may hold * and ? in its last component).
void ExpandArgument(const Text& argument, const Options& o, std::vector<Input>& inputs,
                    std::vector<Text>& missing) {
    Text base = ToolBaseName(argument);
    if (base.find_first_of("*?") == Text::npos) {
        std::string host = ToolHostPath(argument);
        if (host.empty() || !HostIsFile(host)) missing.push_back(argument);
        else inputs.push_back({host, MemberNameFor(argument, o)});
        return;
    }
    Text dirPart = argument.substr(0, argument.size() - base.size());
    size_t before = inputs.size();
    std::vector<std::pair<Text, std::string>> found;
    if (ToolStandalone()) {
        Text dirPath = dirPart;
        if (dirPath.size() > 1 && dirPath.back() == '/') dirPath.pop_back();
        std::string hostDir = dirPath.empty() ? std::string(".") : dirPath;
        if (DIR* d = opendir(hostDir.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string host = hostDir + "/" + e->d_name;
                if (HostIsFile(host) && WildcardMatch(base, e->d_name)) found.push_back({e->d_name, host});
            }
            closedir(d);
        }
    } else {
        // the DOS search itself, so "*.*" takes names without an extension as DOS does
        Text spec = dirPart.empty() ? ToolCurrentDosPath(base) : argument;
        SearchFiles(spec, false, [&found](const FoundFile& f) {
            found.push_back({f.dosName, f.hostDirectory + "/" + f.hostName});
            return true;
        });
    }
    std::sort(found.begin(), found.end());
    for (auto& [shown, host] : found) inputs.push_back({host, MemberNameFor(dirPart + shown, o)});
    if (inputs.size() == before) missing.push_back(argument);
}

Text PercentText(zip_uint64_t size, zip_uint64_t compressed) {
    return std::to_string(SavedPercent(size, compressed)) + "%";
}

}  // namespace

int RunPkzip(const TextArray& arguments) {
    Options o;
    Text archiveArg;
    TextArray names;
    for (const Text& a : arguments) {
        if (a.size() > 1 && a[0] == '-') {
            ParseOption(a, o);
        } else if (archiveArg.empty()) {
            archiveArg = a;
        } else if (a[0] == '@') {
            if (!ReadToolListFile(a.substr(1), " \t", names)) {
                ToolPrint("  PKZIP: Cannot read list file " + a.substr(1));
                return 2;
            }
        } else {
            names.push_back(a);
        }
    }
    if (archiveArg.empty()) {
        ToolPrint("  Usage: PKZIP [-a|-u|-f|-d] [-ex|-e0] [-p] zipfile file... @list");
        return 1;
    }
    archiveArg = WithDefaultExtension(archiveArg, ".ZIP");
    std::string archiveHost = ToolOutputPath(archiveArg);
    if (archiveHost.empty()) {
        ToolPrint("  PKZIP: Cannot create " + archiveArg);
        return 2;
    }

    std::vector<Input> inputs;
    std::vector<Text> missing;
    if (o.action != Action::Delete)
        for (const Text& n : names) ExpandArgument(n, o, inputs, missing);

    int error = 0;
    zip_t* za = zip_open(archiveHost.c_str(), ZIP_CREATE, &error);
    if (za == nullptr) {
        ToolPrint("  PKZIP: " + archiveArg + " is not a ZIP file or cannot be opened");
        return 3;
    }
    ToolPrint("");
    ToolPrint((HostIsFile(archiveHost) ? "  Updating ZIP: " : "  Creating ZIP: ") + archiveArg);
    for (const Text& m : missing) ToolPrint("  PKZIP: Warning! file " + PrintableName(m) + " not found");

    struct stat archiveStat {};
    bool archiveExists = stat(archiveHost.c_str(), &archiveStat) == 0;
    TextArray report;
    std::vector<Text> added;
    int problems = 0;

    if (o.action == Action::Delete) {
        for (const Text& spec : names) {
            bool any = false;
            zip_int64_t count = zip_get_num_entries(za, 0);
            for (zip_int64_t i = 0; i < count; ++i) {
                const char* name = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW);
                if (name != nullptr && MemberSpecMatches(ToolBaseName(spec), name)) {
                    zip_delete(za, zip_uint64_t(i));
                    report.push_back(Text("  Deleting: ") + name);
                    any = true;
                }
            }
            if (!any) ToolPrint("  PKZIP: Warning! no member matches " + spec);
        }
    }
    for (const Input& in : inputs) {
        struct stat st {};
        if (stat(in.host.c_str(), &st) != 0) continue;
        if (archiveExists && st.st_dev == archiveStat.st_dev && st.st_ino == archiveStat.st_ino) {
            ToolPrint("  PKZIP: Warning! the archive itself is not added: " + in.member);
            continue;
        }
        zip_int64_t existing = zip_name_locate(za, in.member.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_RAW);
        if (o.action == Action::Freshen && existing < 0) continue;
        if ((o.action == Action::Update || o.action == Action::Freshen) && existing >= 0) {
            zip_stat_t zs;
            if (zip_stat_index(za, zip_uint64_t(existing), 0, &zs) == 0 && (zs.valid & ZIP_STAT_MTIME) &&
                st.st_mtime <= zs.mtime + 1)
                continue;
        }
        zip_source_t* src = zip_source_file(za, in.host.c_str(), 0, -1);
        zip_int64_t index = src == nullptr ? -1
            : existing >= 0 ? (zip_file_replace(za, zip_uint64_t(existing), src, ZIP_FL_ENC_CP437) == 0 ? existing : -1)
                            : zip_file_add(za, in.member.c_str(), src, ZIP_FL_ENC_CP437);
        if (index < 0) {
            if (src != nullptr) zip_source_free(src);
            ToolPrint("  PKZIP: Cannot add " + PrintableName(in.member) + ": " + zip_strerror(za));
            ++problems;
            continue;
        }
        zip_set_file_compression(za, zip_uint64_t(index), o.level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 zip_uint32_t(o.level == 0 ? 0 : o.level));
        added.push_back(in.member);
        report.push_back(Text(existing >= 0 ? "  Updating: " : "  Adding: ") + in.member);
    }

    if (zip_close(za) != 0) {
        ToolPrint(Text("  PKZIP: Cannot write ") + archiveArg + ": " + zip_strerror(za));
        zip_discard(za);
        return 4;
    }

    // Report with the sizes as written.
    zip_t* written = zip_open(archiveHost.c_str(), ZIP_RDONLY, &error);
    for (const Text& line : report) {
        Text shown = line;
        Text member = line.substr(line.find(':') + 2);
        zip_stat_t zs;
        if (written != nullptr && line.rfind("  Deleting", 0) != 0 &&
            zip_stat(written, member.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_RAW, &zs) == 0) {
            shown.resize(std::max<size_t>(shown.size(), 28), ' ');
            shown += zs.comp_method == ZIP_CM_STORE ? "Storing, done."
                     : "Deflating (" + PercentText(zs.size, zs.comp_size) + "), done.";
        }
        ToolPrint(PrintableName(shown));
    }
    if (written != nullptr) zip_close(written);
    if (report.empty()) ToolPrint("  PKZIP: Nothing to do!");
    return problems == 0 && missing.empty() ? 0 : 1;
}
