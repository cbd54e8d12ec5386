// The tree commands as rows: each row answers its letter in either case and stands for the bar
// button that carries that letter; the five command buttons have one row each.
#include <gtest/gtest.h>

#include <set>

#include "tree/dircmds.h"
#include "tree/treebar.h"

namespace {

TEST(TreeCommandRows, EachRowIsTheCommandOfItsBarButton) {
    Button bar[kTreeBarButtons];
    TreeCommandBar(8, bar);
    std::set<int> buttons;
    for (const TreeCommandRow& row : TreeCommandRows()) {
        EXPECT_TRUE(buttons.insert(row.button).second) << "two rows for button " << row.button;
        EXPECT_EQ(bar[row.button].key, Text(1, row.key));
        EXPECT_EQ(TreeCommandFor(row.key), &row) << row.key;
        EXPECT_EQ(TreeCommandFor(char(row.key - 'A' + 'a')), &row) << row.key;
        EXPECT_NE(row.run, nullptr) << row.key;
    }
    EXPECT_EQ(buttons, (std::set<int>{kBarRename, kBarCreate, kBarDelete, kBarPrint, kBarSort}));
    for (char other : {'\r', '\x1b', 'X', 'u'}) EXPECT_EQ(TreeCommandFor(other), nullptr) << int(other);
}

}  // namespace
