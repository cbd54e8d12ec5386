#pragma once
// The ZIP menu and the archiver commands.
#include "filelist/filelist.h"

Text ShowZipMenu();
// Runs the named command of the menu on the file list; true when the list must be reloaded.
bool RunZipCommand(const Text& command, FileList& list);
void EditZipOptionDefaults();
void AskZipOptions(Text& options, int& cancelled, const Text& optionFileName);
void AskZipFileName(Text& name, int& cancelled);
void NoTagsNotice();
void AnyKeyPause();
