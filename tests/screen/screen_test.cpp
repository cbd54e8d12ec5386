#include <gtest/gtest.h>

#include <string>

#include "platform/input.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "platform/screen/text_screen.h"
#include "support/screen_text.h"

namespace {

std::string RowText(int row) {
    std::string s = testsupport::TextScreenRow(row - 1);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

struct TextModeTest : ::testing::Test {
    void SetUp() override {
        platformtest::UseHeadlessScript({});
        EnterTextMode();
    }
};

TEST_F(TextModeTest, EnterTextModeClearsAndHomesTheCursor) {
    PrintLine("junk");
    EnterTextMode();
    EXPECT_TRUE(InTextMode());
    EXPECT_EQ(RowText(1), "");
    int row, col;
    GetTextCursor(row, col);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
}

TEST_F(TextModeTest, PrintLineMovesToTheNextLineAndScrollsAtTheBottom) {
    for (int i = 1; i <= 25; ++i) PrintLine("line " + std::to_string(i));
    EXPECT_EQ(RowText(1), "line 2");  // line 1 scrolled off
    EXPECT_EQ(RowText(24), "line 25");
    EXPECT_EQ(RowText(25), "");
    int row, col;
    GetTextCursor(row, col);
    EXPECT_EQ(row, 25);
    EXPECT_EQ(col, 1);
    PrintLine("");
    EXPECT_EQ(RowText(23), "line 25");
}

TEST_F(TextModeTest, TeletypeControls) {
    PrintText("abc\rX");
    EXPECT_EQ(RowText(1), "Xbc");
    PrintText("\bY");
    EXPECT_EQ(RowText(1), "Ybc");
    PrintText("\n");
    int row, col;
    GetTextCursor(row, col);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 2);  // LF alone keeps the column
    PrintText("\r\t!");
    EXPECT_EQ(RowText(2), "        !");
    PrintText(std::string(80, '='));
    GetTextCursor(row, col);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 10);  // wrapped
}

TEST_F(TextModeTest, AttributeAndCursorPosition) {
    SetTextAttribute(0x1E);
    SetTextCursor(5, 10);
    PrintText("Q");
    const TextCell& cell = TextScreen()[4 * kTextColumns + 9];
    EXPECT_EQ(cell.character, 'Q');
    EXPECT_EQ(cell.attribute, 0x1E);
    SetTextCursor(99, 99);
    int row, col;
    GetTextCursor(row, col);
    EXPECT_EQ(row, 25);
    EXPECT_EQ(col, 80);
}

TEST(GraphicsMode, EnterClearsToBlack) {
    platformtest::UseHeadlessScript({});
    PutPixel(5, 5, 9);
    EXPECT_EQ(GetPixel(5, 5), 9);
    PutPixel(-1, 5, 9);  // off the screen: ignored
    EXPECT_EQ(GetPixel(700, 5), 0);
    EnterGraphicsMode();
    EXPECT_FALSE(InTextMode());
    EXPECT_EQ(GetPixel(5, 5), 0);
    PutPixel(1, 1, 3);
    ClearScreen();
    EXPECT_EQ(GetPixel(1, 1), 0);
}

TEST(SystemFonts, LoadFromTheDataDirectory) {
    const uint8_t* f16 = SystemFont8x16();
    const uint8_t* f8 = SystemFont8x8();
    int set16 = 0, set8 = 0;
    for (int r = 0; r < 16; ++r) set16 += f16['A' * 16 + r] != 0;
    for (int r = 0; r < 8; ++r) set8 += f8['A' * 8 + r] != 0;
    EXPECT_GT(set16, 4);
    EXPECT_GT(set8, 3);
    for (int r = 0; r < 16; ++r) EXPECT_EQ(f16[' ' * 16 + r], 0);
}

}  // namespace
