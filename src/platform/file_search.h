#pragma once
// Directory searches with DOS wildcards on the shown (DOS) names.
#include <sys/stat.h>

#include <functional>
#include <string>

#include "platform/text.h"

// DOS 8.3 wildcard match: name and pattern are compared as 8 + 3 character fields; "*" fills
// the rest of its field with "?", "?" matches any character or the padding ("*.*" matches
// every name, "*" only names without an extension). Letters compare without regard to case.
bool MatchesDosPattern(const Text& pattern, const Text& dosName);

struct FoundFile {
    const std::string& hostDirectory;
    const std::string& hostName;
    const Text& dosName;
    const struct stat* st;  // filled only when the search was asked for details
};

// Calls found for each ordinary file (links to files followed) matching the search pattern, in directory
// order, until it returns false. Returns 0 or the DOS error number of the search itself.
int SearchFiles(const Text& spec, bool withDetails, const std::function<bool(const FoundFile&)>& found);

// The 37-character line of one file: name (13), size (8), blank, MM-DD-YY, blank, HH:MM and a/p.
Text FileDetailsLine(const Text& dosName, const struct stat& st);
// The 8-character size field. Sizes up to 99,999,999 are the right-aligned number; larger ones
// (clamped to 2,147,483,647) are "~", the whole megabytes (10^6) right-aligned in 5 and "MB",
// which still sorts as text after every exact size and among themselves by size.
Text SizeField(int64_t size);
