#pragma once
// The directory commands of the tree window.

struct TreeWindowState {
    int selectedLine;  // tree line number of the highlight
    int lineCount;     // N
    int bottomRow;     // B
};
// Results tell the tree window what follows.
enum class TreeCommandResult { Reload, Redraw };

TreeCommandResult RenameTreeDirectory(const TreeWindowState& state);
TreeCommandResult CreateTreeDirectory(const TreeWindowState& state);
TreeCommandResult DeleteTreeDirectory(const TreeWindowState& state);
TreeCommandResult PrintDirectoryList(const TreeWindowState& state);
TreeCommandResult SwitchDirectorySort(const TreeWindowState& state);
