#pragma once
// The member list files of an un-zip in the working directory: ZIPLIST.DAT (the tagged
// members' 12-column names) and beside it ZIPLIST.IDX, which identifies each tagged member
// exactly (its place in the central directory and its whole name) for the built-in PKUNZIP.
#include "platform/text.h"
#include "zip/zipdir.h"

extern const char* const kMemberListFile;
extern const char* const kExactMemberListFile;

// Writes both lists for the tagged members (tags[m] == "*"); false when nothing is tagged.
// A list that cannot be written stops the program: a stale list must never stand for the
// tagged members.
bool WriteMemberLists(const Text& archivePath, const ZipDirectory& dir, const TextArray& tags);
void DeleteMemberLists();
