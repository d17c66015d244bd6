// SPDX-License-Identifier: GPL-3.0-or-later
// Which paths lie in a file system of the running system: by name, by a
// name that only looks like one, and through a link.
#include "core/pseudo_file_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace velmor {
namespace {

TEST(PseudoFileSystem, NamesAndLookAlikes) {
    struct Case {
        std::string path;
        std::string root;
    };
    const Case cases[] = {
        {"/proc", "/proc"},
        {"/proc/self/status", "/proc"},
        {"/sys/kernel/notes.vlm", "/sys"},
        {"/dev/null", "/dev"},
        {"/dev/../dev/./zero", "/dev"},
        {"/tmp/../proc/x.vlm", "/proc"},
        {"/devices/run.vlm", ""},
        {"/process.vlm", ""},
        {"/tmp/run.vlm", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pseudoFileSystemOf(c.path), c.root) << c.path;
}

TEST(PseudoFileSystem, ALinkIntoOneCountsAlsoForAFileNotYetThere) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmor-pseudo-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    std::filesystem::create_directory_symlink("/sys", dir / "link");
    EXPECT_EQ(pseudoFileSystemOf((dir / "link" / "new" / "run.vlm").string()), "/sys");
    EXPECT_EQ(pseudoFileSystemOf((dir / "plain.vlm").string()), "");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmor
