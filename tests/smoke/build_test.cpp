#include <gtest/gtest.h>
#include <fstream>

// The build converts the console fonts into data files the program loads at run time.
TEST(Build, FontFilesAreGenerated) {
    std::ifstream f(KORVEDIL_BIN_DIR "/data/SYS8X16.FNT", std::ios::binary);
    ASSERT_TRUE(f.good());
    unsigned char header[7];
    f.read(reinterpret_cast<char*>(header), 7);
    EXPECT_EQ(header[0], 0xFD);
    EXPECT_EQ(header[5] | header[6] << 8, 4096);
}
