#pragma once

// The content stream of each page of a PDF file, line by line, as qpdf writes it out
// uncompressed (beside the file, under its name and ".qdf").
#include <fstream>
#include <string>
#include <vector>

#include "run_tool.h"

namespace tisk::test {

inline std::vector<std::vector<std::string>> PageContents(const std::string& pdf) {
    const std::string qdf = pdf + ".qdf";
    RunTool("qpdf --qdf --object-streams=disable " + ShellQuoted(pdf) + " " + ShellQuoted(qdf));
    std::ifstream in(qdf);
    std::vector<std::vector<std::string>> pages;
    bool content = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("%% Contents for page")) {
            pages.emplace_back();
            content = true;
        } else if (line == "endstream") {
            content = false;
        } else if (content) {
            pages.back().push_back(line);
        }
    }
    return pages;
}

}  // namespace tisk::test
