#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/cp1250.h"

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

// The notation of readable job sources (the examples of the sequence table): {ESC}, {#hh},
// {field:N:text}, the rest as it is (UTF-8 in the document, code page 1250 in the stream).
inline std::string StreamBytes(const std::string& example) {
    std::string out, plain;
    auto flush = [&] {
        out += Utf8ToCp1250(plain);
        plain.clear();
    };
    for (std::size_t i = 0; i < example.size();) {
        if (example.compare(i, 5, "{ESC}") == 0) {
            flush();
            out += '\x1B';
            i += 5;
        } else if (example.compare(i, 2, "{#") == 0) {
            flush();
            out += static_cast<char>(std::stoi(example.substr(i + 2, 2), nullptr, 16));
            i += 5;
        } else if (example.compare(i, 7, "{field:") == 0) {
            flush();
            const std::size_t colon = example.find(':', i + 7);
            const std::size_t end = example.find('}', colon);
            const std::size_t width = std::stoul(example.substr(i + 7, colon - i - 7));
            std::string text = Utf8ToCp1250(example.substr(colon + 1, end - colon - 1));
            out += text + std::string(width - text.size(), ' ');
            i = end + 1;
        } else {
            plain += example[i++];
        }
    }
    flush();
    return out;
}

}  // namespace tisk::test
