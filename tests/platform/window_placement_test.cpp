// The window's placement as the restart carries it to the new image.
#include <gtest/gtest.h>

#include "platform/screen/window_placement.h"

namespace {

TEST(WindowPlacement, TextRoundTrips) {
    const WindowPlacement cases[] = {
        {100, 70, 1000, 800, false, false, true, 5},
        {0, 0, 1280, 1024, true, false, false, -1},
        {-20, -5, 640, 480, false, true, true, 9},
    };
    for (const WindowPlacement& p : cases) {
        WindowPlacement back;
        ASSERT_TRUE(ParseWindowPlacement(WindowPlacementText(p), back)) << WindowPlacementText(p);
        EXPECT_EQ(back, p) << WindowPlacementText(p);
    }
}

TEST(WindowPlacement, OtherTextsAreRefusedAndChangeNothing) {
    const char* texts[] = {
        "",                           // nothing
        "100,70,1000,800,0,0,1",      // a field short
        "100,70,1000,800,0,0,1,5,7",  // one too many
        "100,70,1000,800,0,0,1,5 ",   // trailing text
        "100,70,0,800,0,0,1,5",       // no width
        "100,70,1000,-1,0,0,1,5",     // negative height
        "100,70,99999,800,0,0,1,5",   // larger than any screen
        "100,70,1000,800,2,0,1,5",    // a state that is neither 0 nor 1
        "100,70,1000,800,0,0,1,-2",   // no such descriptor
        "a,70,1000,800,0,0,1,5",
    };
    for (const char* text : texts) {
        WindowPlacement p{1, 2, 3, 4, true, true, true, 6};
        const WindowPlacement before = p;
        EXPECT_FALSE(ParseWindowPlacement(text, p)) << text;
        EXPECT_EQ(p, before) << text;
    }
}

}  // namespace
