#pragma once
// Replacing a file without ever leaving it half written.
#include <string>

#include "platform/text.h"

// Writes content to a temporary file beside the DOS path's file and renames it over the file,
// keeping the old file's permissions and DOS attributes (a new file gets the normal ones).
// A read-only file is refused (75). Errors through LastErrorNumber; true on success.
bool ReplaceFileSafely(const Text& dosPath, const std::string& content);
