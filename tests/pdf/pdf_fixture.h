#pragma once

// What the tests of the two PDF writers share: pdfinfo's report, the Czech sentence, and a
// fixture that writes "F123.PDF" into a folder of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/files.h"
#include "pdf/pdf_settings.h"
#include "program_fonts.h"
#include "run_tool.h"
#include "test_dir.h"

namespace tisk::test {

// "Příliš žluťoučký kůň úpěl ďábelské ódy" in code page 1250, as a job carries it, and in
// UTF-8, as a PDF reader gives it back.
inline const std::string kCzech1250 =
    "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1"
    "belsk\xE9 \xF3"
    "dy";
inline const std::string kCzech =
    "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88 "
    "\xC3\xBAp\xC4\x9Bl \xC4\x8F\xC3\xA1"
    "belsk\xC3\xA9 \xC3\xB3"
    "dy";

// The value of a "Name: value" line of pdfinfo's report; "?" when the line is missing.
inline std::string Field(const std::string& report, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(report, m, std::regex("(^|\n)" + name + ": *([^\n]*)"))) return "?";
    return m[2];
}

// Settings for "F123.PDF" in a fresh folder, with a Czech title and author, at 600 dpi.
class PdfFileTest : public ::testing::Test {
  protected:
    PdfFileTest() {
        settings_.path = (dir_ / "F123.PDF").string();
        settings_.title =
            "P\xC5\x99"
            "ehled \xC3\xBA\xC4\x8Dt\xC5\xAF \xC4\x8D. 5";
        settings_.author =
            "\xC4\x8C"
            "esk\xC3\xA1 firma, s.r.o.";
        settings_.resolution = 600;
    }
    // The names in the folder.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            names.push_back(e.path().filename());
        return names;
    }
    // The document has the permissions that any new file gets under the process's umask.
    void ExpectNewFileMode() const {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat st {};
        ASSERT_EQ(::stat(settings_.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    }
    // The document asks the viewer to fit its window to the page and to show one column.
    void ExpectViewerSettings() const {
        const std::string qdf = (dir_ / "qdf.pdf").string();
        ASSERT_EQ(
            RunTool("qpdf --qdf " + ShellQuoted(settings_.path) + " " + ShellQuoted(qdf)).status,
            0);
        const std::string text = ReadFileBytes(qdf).value_or("");
        EXPECT_TRUE(
            std::regex_search(text, std::regex(R"(/ViewerPreferences\s*<<\s*/FitWindow true)")));
        EXPECT_TRUE(std::regex_search(text, std::regex(R"(/PageLayout /OneColumn)")));
    }
    // The protected document opens without a password and then allows printing and copying
    // alone; its owner password opens it as its owner.
    void ExpectPrintingAndCopyingOnly() const {
        const ToolOutput open = RunTool("qpdf --show-encryption " + ShellQuoted(settings_.path));
        ASSERT_EQ(open.status, 0) << open.text;
        for (const char* line :
             {"R = 4", "extract for any purpose: allowed", "print high resolution: allowed",
              "print low resolution: allowed", "modify document assembly: not allowed",
              "modify forms: not allowed", "modify annotations: not allowed",
              "modify other: not allowed", "stream encryption method: AESv2",
              "string encryption method: AESv2"})
            EXPECT_NE(open.text.find(line), std::string::npos) << line << "\n" << open.text;
        EXPECT_EQ(open.text.find("Supplied password is owner password"), std::string::npos);
        const ToolOutput owner =
            RunTool("qpdf --show-encryption --password=" + ShellQuoted(settings_.ownerPassword) +
                    " " + ShellQuoted(settings_.path));
        EXPECT_NE(owner.text.find("Supplied password is owner password"), std::string::npos)
            << owner.text;
        const ToolOutput info = RunTool("pdfinfo " + ShellQuoted(settings_.path));
        EXPECT_EQ(Field(info.text, "Title"), settings_.title);
        EXPECT_EQ(Field(info.text, "Encrypted"),
                  "yes (print:yes copy:yes change:no addNotes:no algorithm:AES)");
    }

    TestDir tmp_;
    std::filesystem::path dir_{tmp_.path()};
    PdfSettings settings_;
};

}  // namespace tisk::test
