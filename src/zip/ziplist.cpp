/*
 * Turns the tags set on a ZipDirectory into two parallel files, one entry per tagged member in
 * directory order, and removes both again on request.
 */
#include "zip/ziplist.h"

#include "platform/dos.h"
#include "platform/errors.h"
#include "ziplib/memberlist.h"

const char* const kMemberListFile = "ZIPLIST.DAT";
const char* const kExactMemberListFile = "ZIPLIST.IDX";

bool WriteMemberLists(const Text& archivePath, const ZipDirectory& dir, const TextArray& tags) {
    std::string names;
    std::vector<ExactMember> exact;
    // Starts at 1 because entry 0 of the arrays is unused, and stops at the shorter of dir and
    // tags.
    for (int m = 1; m <= dir.count && m < int(tags.size()); ++m) {
        if (tags[size_t(m)] != "*") continue;
        names += ZipMemberLineName(dir.lines[size_t(m)]) + "\r\n";
        exact.push_back({size_t(m), m < int(dir.names.size()) ? dir.names[size_t(m)] : std::string()});
    }
    if (exact.empty()) return false;
    // the exact list first: a names list without it would be read by names alone
    if (!WriteWholeFile(kExactMemberListFile, FormatExactList(archivePath, exact)))
        FatalError(kExactMemberListFile, "cannot be written");
    if (!WriteWholeFile(kMemberListFile, names)) FatalError(kMemberListFile, "cannot be written");
    return true;
}

// Each file is checked by itself, so a missing one does not keep the other from being deleted.
void DeleteMemberLists() {
    for (const char* file : {kMemberListFile, kExactMemberListFile})
        if (FileExists(file) == kTrue) DeleteFile(file);
}
