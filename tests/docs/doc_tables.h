#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tisk::test {

// One row of a Markdown table: cell text by column heading, blanks around it removed.
using DocRow = std::map<std::string, std::string>;

// The tables of the section of a Markdown file whose heading ("## ..." or "### ...") begins with
// `heading`, in their order, up to the next heading of the same or a higher level.
inline std::vector<std::vector<DocRow>> DocTables(const std::string& path,
                                                  const std::string& heading) {
    std::ifstream in(path);
    std::vector<std::vector<DocRow>> tables;
    std::vector<std::string> columns;
    std::size_t level = 0;
    bool inSection = false, inTable = false;
    auto cells = [](const std::string& line) {
        std::vector<std::string> out;
        std::string cell;
        for (std::size_t i = 1; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
                cell += '|';
                ++i;
            } else if (line[i] == '|') {
                const auto first = cell.find_first_not_of(' ');
                const auto last = cell.find_last_not_of(' ');
                out.push_back(first == std::string::npos ? ""
                                                         : cell.substr(first, last - first + 1));
                cell.clear();
            } else {
                cell += line[i];
            }
        }
        return out;
    };
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("#")) {
            const std::size_t hashes = line.find_first_not_of('#');
            const std::string title = line.substr(hashes + 1);
            if (inSection && hashes <= level) break;
            if (!inSection && title.starts_with(heading)) {
                inSection = true;
                level = hashes;
            }
            inTable = false;
            continue;
        }
        if (!inSection) continue;
        if (!line.starts_with("|")) {
            inTable = false;
            continue;
        }
        const std::vector<std::string> row = cells(line);
        if (!inTable) {
            columns = row;
            tables.emplace_back();
            inTable = true;
            continue;
        }
        if (!row.empty() && row[0].starts_with("---")) continue;
        DocRow named;
        for (std::size_t i = 0; i < row.size() && i < columns.size(); ++i)
            named[columns[i]] = row[i];
        tables.back().push_back(named);
    }
    return tables;
}

// A cell without the backticks or double quotes around it.
inline std::string Unquoted(std::string cell) {
    if (cell.size() >= 2 && (cell.front() == '`' || cell.front() == '"') &&
        cell.back() == cell.front())
        return cell.substr(1, cell.size() - 2);
    return cell;
}

}  // namespace tisk::test
