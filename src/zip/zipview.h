#pragma once
// The ZIP archive viewer.
#include "platform/text.h"
#include "zip/zipdir.h"

void ShowZipMembers(const Text& archivePath, int& cancelled);
// The central directory of an archive on a DOS path, read through the platform.
ZipDirectory ReadArchiveDirectory(const Text& archivePath);
