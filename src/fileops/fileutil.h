#pragma once
// Delete, rename, attributes, volume label, view, edit, start and print of the file list.
#include "filelist/filelist.h"

void DeleteMarked(FileList& list, const Text& dir);
void RenameTargetFile(FileList& list, int cursorIndex, const Text& dir);
void EditAttributes(FileList& list, int cursorIndex, const Text& dir);
void EditVolumeLabel(const Text& path, Text& volumeLabel);
void ViewFile(FileList& list, int cursorIndex, const Text& dir);
void EditFile(FileList& list, int index, const Text& dir);
void StartProgram(FileList& list, int cursorIndex, const Text& path);
void PrintMarkedList(FileList& list, const Text& dir);
