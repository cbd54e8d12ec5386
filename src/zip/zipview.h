#pragma once
// The ZIP archive viewer.
#include "platform/text.h"

void ShowZipMembers(const Text& archivePath, int& cancelled);
