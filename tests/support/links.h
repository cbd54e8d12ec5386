#pragma once
// Symbolic links in test fixtures, and looks at a directory entry itself rather than where it leads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace testsupport {

// Makes the link at `at` leading to `target`; fails the test when it cannot.
inline void Link(const std::string& target, const std::string& at) {
    ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at;
}

// The entry is there: a link counts even when it leads nowhere.
inline bool EntryExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The entry is a regular file itself, not a link to one.
inline bool IsRegularFile(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace testsupport
