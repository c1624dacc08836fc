// The README's example of tisk-render runs as it stands after the demo, on what the demo left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files.h"
#include "run_tool.h"
#include "test_dir.h"

namespace tisk {
namespace {

const std::string kSource = TISK_SOURCE_DIR;
const std::string kBuild = TISK_BINARY_DIR;

// The first command of the README in backquotes that starts with `start`.
std::string ReadmeCommand(const std::string& start) {
    const std::string readme = ReadFileBytes(kSource + "/README.md").value_or("");
    const std::size_t at = readme.find("`" + start);
    if (at == std::string::npos) return {};
    const std::size_t end = readme.find('`', at + 1);
    return end == std::string::npos ? std::string() : readme.substr(at + 1, end - at - 1);
}

TEST(Readme, TheRenderExampleRunsAfterTheDemo) {
    const std::string example = ReadmeCommand("build/tisk-render ");
    ASSERT_NE(example, "") << "no tisk-render example in README.md";
    ASSERT_NE(example.find("demo-out/"), std::string::npos) << example;

    // The source tree as the example sees it: the build tree and the demo's output in it.
    TestDir tree;
    std::filesystem::create_directory_symlink(kBuild, tree.path() + "build");
    const ToolOutput demo =
        RunTool(ShellQuoted(kSource + "/scripts/demo.sh") + " " + ShellQuoted(kBuild) + " " +
                ShellQuoted(tree.path() + "demo-out"));
    ASSERT_EQ(demo.status, 0) << demo.text;
    // The demo printed its jobs: the working directory holds none of them any more.
    EXPECT_FALSE(FileExists(tree.path() + "demo-out/work/FAKTURA.TXT"));

    const ToolOutput out = RunTool("cd " + ShellQuoted(tree.path()) + " && " + example);
    EXPECT_EQ(out.status, 0) << example << "\n" << out.text;
    EXPECT_TRUE(FileExists(tree.path() + "pages/FAKTURA-1.png")) << example << "\n" << out.text;
}

}  // namespace
}  // namespace tisk
