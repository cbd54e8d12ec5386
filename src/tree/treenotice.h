#pragma once
// The notice of a tree that cannot hold all of its drive's directories.

// Says so once per drive and run, when the loaded tree of the slot drive is the first one
// shown for that drive that leaves directories out.
void NoticeShortenedTree();
// Every drive may be noticed again (tests).
void ForgetShortenedTreeNotices();
