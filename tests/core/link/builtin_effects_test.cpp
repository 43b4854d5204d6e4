// The named built-in effect ids, the table of assets/effects/README.md and the effects the build
// compiles in (assets/resources.manifest) name the same effects under the same ids.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/link/builtin_effects.h"

namespace builtin_effects_test {
namespace {

std::vector<std::string> Lines(const char* path) {
  std::ifstream in(std::string(SCENE_SOURCE_DIR) + "/" + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The header's names "inline constexpr int64_t kNameEffect = <id>;", by name: the header is the
// list, so that a new effect joins no list of this test.
std::map<std::string, int64_t> HeaderNames() {
  std::map<std::string, int64_t> names;
  for (const std::string& line : Lines("core/link/builtin_effects.h")) {
    std::istringstream words(line);
    std::string inlineWord, constexprWord, type, name, equals;
    int64_t id = 0;
    if (words >> inlineWord >> constexprWord >> type >> name >> equals >> id &&
        inlineWord == "inline" && constexprWord == "constexpr" && equals == "=" &&
        name.ends_with("Effect"))
      names[name] = id;
  }
  return names;
}

// The file an effect's name stands for: kColorShiftEffect is color_shift.effect.
std::string FileOfName(const std::string& name) {
  const std::string words = name.substr(1, name.size() - 1 - std::string("Effect").size());
  std::string file;
  for (char c : words) {
    if (std::isupper(static_cast<unsigned char>(c)) && !file.empty()) file += '_';
    file += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return file + ".effect";
}

struct Row {
  std::string name, file;
};

// The README's rows "| id | `name` | file | used by |", by id.
std::map<int64_t, Row> ReadmeRows() {
  std::map<int64_t, Row> rows;
  for (const std::string& line : Lines("assets/effects/README.md")) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '|');) {
      const size_t first = cell.find_first_not_of(" `"), last = cell.find_last_not_of(" `");
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    if (cells.size() < 4 || cells[1].empty() ||
        !std::isdigit(static_cast<unsigned char>(cells[1][0])))
      continue;
    rows[std::stoll(cells[1])] = Row{cells[2], cells[3]};
  }
  return rows;
}

// The manifest's effects "RT_RCDATA <id> <language> effects/<file> ...", by id.
std::map<int64_t, std::string> ManifestEffects() {
  std::map<int64_t, std::string> effects;
  for (const std::string& line : Lines("assets/resources.manifest")) {
    std::istringstream words(line);
    std::string type, language, path;
    int64_t id = 0;
    if (words >> type >> id >> language >> path && type == "RT_RCDATA")
      effects[id] = path.substr(path.rfind('/') + 1);
  }
  return effects;
}

TEST(BuiltinEffects, NamesTableAndResourcesAgree) {
  const std::map<std::string, int64_t> named = HeaderNames();
  ASSERT_EQ(named.count("kRotationEffect"), 1u) << "no names read from the header";
  EXPECT_EQ(named.at("kRotationEffect"), kRotationEffect);
  const std::map<int64_t, Row> rows = ReadmeRows();
  const std::map<int64_t, std::string> manifest = ManifestEffects();
  ASSERT_FALSE(rows.empty()) << "no table in assets/effects/README.md";
  ASSERT_FALSE(manifest.empty()) << "no effect in assets/resources.manifest";

  for (const auto& [name, id] : named) {
    const auto row = rows.find(id);
    ASSERT_NE(row, rows.end()) << name << " = " << id << " has no row in the README's table";
    EXPECT_EQ(row->second.name, name) << "the README's row " << id;
  }
  for (const auto& [id, row] : rows) {
    SCOPED_TRACE(::testing::Message() << "the README's row " << id << ", " << row.name);
    const auto found = named.find(row.name);
    ASSERT_NE(found, named.end()) << "a name that core/link/builtin_effects.h does not hold";
    EXPECT_EQ(found->second, id);
    EXPECT_EQ(FileOfName(row.name), row.file) << "the name follows the file";
    const auto resource = manifest.find(id);
    ASSERT_NE(resource, manifest.end()) << "not in assets/resources.manifest";
    EXPECT_EQ(resource->second, row.file);
  }
  for (const auto& [id, file] : manifest)
    EXPECT_TRUE(rows.contains(id))
        << "the manifest's effect " << id << " (" << file << ") has no row in the README's table";
}

}  // namespace
}  // namespace builtin_effects_test
