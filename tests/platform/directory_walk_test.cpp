#include "platform/directory_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "drives_fixture.h"

namespace {

struct Listed {
    int depth;
    std::string name;
    bool operator==(const Listed&) const = default;
};

void Record(void* context, int depth, std::string_view dosName) {
    static_cast<std::vector<Listed>*>(context)->push_back({depth, std::string(dosName)});
}

using DirectoryWalk = DosDrives;

TEST_F(DirectoryWalk, ListsEachDirectoryWithItsDepthBeforeItsSubtree) {
    for (const char* p : {"util/zip/old", "util/Long Name", "dos", ".hidden/inner"})
        std::filesystem::create_directories(c.path + "/" + p);
    Put(c.path + "/dos/command.com");
    std::vector<Listed> listed;
    DirectoryWalkOptions options;
    options.sorted = true;
    DirectoryWalkResult result = WalkDirectoryTree(c.path, options, Record, &listed);
    const std::string alias = DosNameForHost(c.path + "/util", "Long Name");
    ASSERT_EQ(alias.substr(0, 5), "LONG~");  // sorts before ZIP
    std::vector<Listed> expected = {{1, "DOS"}, {1, "UTIL"}, {2, alias}, {2, "ZIP"}, {3, "OLD"}};
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(result.directories, long(expected.size()));
}

TEST_F(DirectoryWalk, AMissingRootListsNothing) {
    std::vector<Listed> listed;
    DirectoryWalkResult result = WalkDirectoryTree(c.path + "/missing", DirectoryWalkOptions{}, Record, &listed);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.directories, 0);
    EXPECT_TRUE(listed.empty());
}

}  // namespace
