#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tisk {

// Where and how a PDF file is written. Strings are UTF-8.
struct PdfFileOptions {
    std::string path;  // the target; the file appears there only when it is complete
    bool compress = true;
    bool protect = false;
    std::string ownerPassword;  // never logged
    bool privateFile = false;   // mode 0600, not a new file's mode
};

// The object layer of a PDF file, written as objects come, so memory stays flat: dictionaries
// and other small objects go into object streams, streams are Flate-compressed (when asked; the
// ones of every page by a few threads at once) and encrypted (AES-128 with the owner password:
// printing and copying allowed, changes and notes not) on a worker thread, written in the order
// they were given, and a cross-reference stream closes the file. The threads are sized by the
// CPUs the process may run on, the caller's among them: on one CPU the caller does it all. The file
// is written without a name (or, where the file system cannot, under its temporary name), takes its
// temporary name beside the target when finished and is renamed into place with a new file's mode
// on commit.
class PdfFile {
  public:
    PdfFile();
    ~PdfFile();  // an unfinished file is removed

    // Creates the temporary file; false with `error` naming the path.
    bool Open(const PdfFileOptions& options, std::string* error);
    bool IsOpen() const;
    bool Compressing() const;

    // A new object number.
    int Reserve();
    // A non-stream object (its full text, e.g. "<</Type/Page...>>").
    void AddObject(int number, std::string text);
    // How a stream is compressed when the file compresses.
    enum class Flate {
        None,   // as it is (its data may be in a filter of its own)
        Fast,   // by the writer: data written once
        Strong  // on threads of their own where the process has CPUs for them: pages, fonts
    };
    // A stream: `dict` is the inside of its dictionary without Length and Filter; `filter`
    // names a filter the data is already in.
    void AddStream(int number, std::string dict, std::string data, Flate flate = Flate::Fast,
                   std::string_view filter = {});

    // Writes what is left and the cross-reference stream; the complete file waits under its
    // temporary name. False with `error` naming the target when anything failed on the way.
    bool Finish(int root, int info, std::string* error);
    // Moves the finished file into place; false with `error` naming the target.
    bool Commit(std::string* error);
    // Where the finished file waits for its commit (or for a caller who moves it itself).
    const std::string& FinishedPath() const;
    // Drops the file, finished or not; nothing is left under either name.
    void Abort();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// PDF syntax shared by the writer.
// A number with at most `decimals` decimals, in its shortest form ("12", "0.5", "-3.25").
std::string PdfNumber(double value, int decimals = 3);
void AppendNumber(std::string& out, double value, int decimals = 3);
// 10 to the power of `decimals`.
double PowerOfTen(int decimals);
// A text string: PDFDocEncoding-safe ASCII as a literal, anything else as UTF-16BE in hex.
std::string PdfTextString(std::string_view utf8);
// A byte string as a literal with the delimiters escaped.
std::string PdfByteString(std::string_view bytes);
std::string PdfHex(std::string_view bytes);
// Four hex digits of a UTF-16 code unit (or a two-byte code).
inline void AppendHexUnit(std::string& out, unsigned unit) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const char hex[4] = {kDigits[(unit >> 12) & 15], kDigits[(unit >> 8) & 15],
                         kDigits[(unit >> 4) & 15], kDigits[unit & 15]};
    out.append(hex, 4);
}

}  // namespace tisk
