#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(Paths, ProgramPathIsTheRunningBinary)
{
    std::string path;
    ASSERT_EQ(platform::programPath(&path), 0);
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(fs::path(path).filename(), "test_platform");
    // The link's target rather than the link itself: valgrind answers reads of the link
    // for the program it runs, but the link still leads to valgrind's own binary.
    EXPECT_TRUE(fs::equivalent(path, fs::read_symlink("/proc/self/exe")));
}

TEST(Paths, DirectoryOf)
{
    const struct {
        const char* path;
        const char* directory;
    } cases[] = {
        {"/opt/vigilux/bin/VigiluxWX", "/opt/vigilux/bin"},
        {"/VigiluxWX", "/"},
        {"/a/b/", "/a/b"},
        {"VigiluxWX", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::directoryOf(c.path), c.directory) << c.path;
}

TEST(Paths, ListsDirectoriesSorted)
{
    const fs::path folder = fs::path(VIGILUX_TEST_TMP_DIR) / "platform" / "listing";
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    for (const char* name : {"b.so", "B.so", "a", "_x"}) std::ofstream(folder / name) << name;
    std::vector<std::string> names;
    const char* failedCall = nullptr;
    ASSERT_EQ(platform::listDirectory(folder.c_str(), &names, &failedCall), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"B.so", "_x", "a", "b.so", "sub"}));

    EXPECT_EQ(platform::listDirectory((folder / "missing").c_str(), &names, &failedCall), ENOENT);
    EXPECT_STREQ(failedCall, "opendir");
    fs::remove_all(folder);
}

TEST(Paths, ChangesTheWorkingDirectoryAndBack)
{
    std::string before, inside;
    ASSERT_EQ(platform::currentDirectory(&before), 0);
    const fs::path folder = fs::path(VIGILUX_TEST_TMP_DIR) / "platform";
    fs::create_directories(folder);
    ASSERT_EQ(platform::changeDirectory(folder.c_str()), 0);
    EXPECT_EQ(platform::currentDirectory(&inside), 0);
    EXPECT_TRUE(fs::equivalent(inside, folder));
    EXPECT_EQ(platform::changeDirectory((folder / "missing").c_str()), ENOENT);
    ASSERT_EQ(platform::changeDirectory(before.c_str()), 0);
}

// Who may change a file: its owner (this user or root), and nobody else.
TEST(Paths, WritableByOthers)
{
    const fs::path folder = fs::path(VIGILUX_TEST_TMP_DIR) / "platform" / "modes";
    fs::create_directories(folder);
    const fs::path file = folder / "module.so";
    std::ofstream(file) << "x";
    const struct {
        fs::perms mode;
        bool writable;
    } cases[] = {
        {fs::perms(0755), false}, {fs::perms(0700), false}, {fs::perms(0775), true},
        {fs::perms(0757), true},  {fs::perms(0777), true},  {fs::perms(0555), false},
    };
    for (const auto& c : cases) {
        fs::permissions(file, c.mode);
        bool writable = !c.writable, isFile = false;
        ASSERT_EQ(platform::writableByOthers(file.c_str(), &writable, &isFile), 0);
        EXPECT_EQ(writable, c.writable) << static_cast<int>(c.mode);
        EXPECT_TRUE(isFile);
    }
    bool writable = false, isFile = true;
    fs::permissions(file, fs::perms(0755));
    if (::chown(file.c_str(), 4242, static_cast<gid_t>(-1)) == 0) { // only root can give a file away
        ASSERT_EQ(platform::writableByOthers(file.c_str(), &writable, &isFile), 0);
        EXPECT_TRUE(writable) << "owned by another user";
    }
    fs::permissions(folder, fs::perms(0755));
    ASSERT_EQ(platform::writableByOthers(folder.c_str(), &writable, &isFile), 0);
    EXPECT_FALSE(isFile);
    EXPECT_FALSE(writable);
    EXPECT_EQ(platform::writableByOthers((folder / "missing").c_str(), &writable, &isFile), ENOENT);
    fs::remove_all(folder);
}
