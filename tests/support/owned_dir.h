#pragma once
// A temporary directory for a process-wide test environment. Death-test children end through
// exit(), which destroys the environments too: only the process that made the directory removes it.
#include <unistd.h>

#include <memory>
#include <string>

#include "support/session.h"

struct OwnedTempDir {
    pid_t owner = getpid();
    std::unique_ptr<testsupport::TempDir> dir = std::make_unique<testsupport::TempDir>();
    ~OwnedTempDir() {
        if (getpid() != owner) (void)dir.release();
    }
    const std::string& path() const { return dir->path; }
    std::string operator/(const std::string& name) const { return *dir / name; }
};
