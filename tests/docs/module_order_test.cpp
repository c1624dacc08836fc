// The module order of the README's module map, held by the code: a module includes only the
// modules above it in the map (and itself), and every folder under src/ is on the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "doc_tables.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace tisk {
namespace {

// The modules in the order of the map: "`core`" to "core".
std::vector<std::string> ModuleMap(const std::string& readme) {
    // The order of the table rows becomes the order of the vector, and BackIncludes takes a
    // module's position there as its rank. Sorting or merging the names here would change what
    // counts as above.
    std::vector<std::string> modules;
    for (const auto& table : test::DocTables(readme, "Modules"))
        for (const test::DocRow& row : table) {
            std::string name = row.at("Module");
            name.erase(std::remove(name.begin(), name.end(), '`'), name.end());
            modules.push_back(name);
        }
    return modules;
}

// Every include of a file under `src` that names a module below or beside its own, as
// "<file>: <module> includes <other>".
std::vector<std::string> BackIncludes(const fs::path& src, const std::vector<std::string>& order) {
    // Position in the map, 0 for the topmost module. A name that is not on the map gets
    // order.size(), which is below all the listed ones, so a file in an unlisted folder gives no
    // finding here; the folder check in the first test reports it instead.
    const auto rank = [&](const std::string& module) {
        return std::find(order.begin(), order.end(), module) - order.begin();
    };
    // Matches quoted includes with a folder and captures the part before the first slash:
    // "core/a.h" gives core. Spaces around the # are allowed, while <string> or a quoted name
    // without a folder does not match.
    static const std::regex include(R"re(^\s*#\s*include\s*"([a-z_]+)/)re");
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp" && ext != ".in") continue;
        // The first component of the path relative to src, so a file in a nested folder still
        // counts for its top folder.
        const std::string module = fs::relative(entry.path(), src).begin()->string();
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string other = m[1];
            if (other == module || std::find(order.begin(), order.end(), other) == order.end())
                continue;
            if (rank(other) >= rank(module))
                found.push_back(fs::relative(entry.path(), src).string() + ": " + module +
                                " includes " + other);
        }
    }
    // Directory iteration has no specified order, so the findings are sorted to compare equal on
    // each run.
    std::sort(found.begin(), found.end());
    return found;
}

TEST(ModuleOrder, EveryFolderOfTheSourcesIsOnTheMapAndIncludesOnlyWhatIsAboveIt) {
    const fs::path source = TISK_SOURCE_DIR;
    const std::vector<std::string> order = ModuleMap((source / "README.md").string());
    // With an empty map BackIncludes would find nothing and its check would pass; this floor stops
    // the test when the table is not read as expected.
    ASSERT_GE(order.size(), 10u);
    for (const auto& entry : fs::directory_iterator(source / "src")) {
        if (!entry.is_directory()) continue;
        EXPECT_NE(std::find(order.begin(), order.end(), entry.path().filename().string()),
                  order.end())
            << entry.path().filename() << " is not on the module map";
    }
    EXPECT_EQ(BackIncludes(source / "src", order), std::vector<std::string>{});
}

TEST(ModuleOrder, ABackIncludeAndAnIncludeOfAModuleBesideAreFound) {
    TestDir dir;
    const fs::path src = dir.path() + "src";
    const auto write = [&](const std::string& file, const std::string& text) {
        fs::create_directories((src / file).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // BackIncludes reads it.
        std::ofstream(src / file) << text;
    };
    write("core/a.h", "#pragma once\n#include <string>\n");
    write("core/a.cpp", "#include \"core/a.h\"\n");
    write("render/r.cpp", "#include \"core/a.h\"\n#include \"render/r.h\"\n");
    write("core/bad.cpp", "  #  include \"render/r.h\"\n");
    write("pdf/p.cpp", "#include \"fonts/f.h\"\n");
    write("fonts/f.cpp", "#include \"unknown/x.h\"\n");
    EXPECT_EQ(BackIncludes(src, {"core", "render", "pdf", "fonts"}),
              (std::vector<std::string>{"core/bad.cpp: core includes render",
                                        "pdf/p.cpp: pdf includes fonts"}));
}

}  // namespace
}  // namespace tisk
