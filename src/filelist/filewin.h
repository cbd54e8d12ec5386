#pragma once
// The file list window.
#include "platform/text.h"

void ShowFileList(const Text& path);
void DrawFileListWindow();
void DrawFileListPage();
