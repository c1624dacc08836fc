// A whole job as the job service prints it into a PDF: the record, the QR list, a header and a
// footer and the job text, all from the input, written as the host writes them and printed by
// the driver through its PDF output and the PDF writer. The input is parts of little-endian
// u16 length each, in this order: flags (byte 0: edition; 1: compression; 2: protection;
// 3: header; 4: footer), the .CFG bytes, the .QR bytes, the header's .HL2 bytes, the footer's
// .PA2 bytes; the rest is the job text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/job_config.h"
#include "core/files.h"
#include "core/little_endian.h"
#include "fuzz_support.h"
#include "print/job_driver.h"
#include "render_setup.h"

namespace {

using namespace tisk;

// The next part of the input: its length, then its bytes (as many as there are).
std::string_view Part(std::string_view& input) {
    if (input.size() < 2) {
        input = {};
        return {};
    }
    const std::size_t length = ReadLeU16(reinterpret_cast<const std::uint8_t*>(input.data()));
    input.remove_prefix(2);
    const std::string_view part = input.substr(0, length);
    input.remove_prefix(part.size());
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzz::Bytes(data, size);
    const std::string_view flagBytes = Part(input);
    const std::uint8_t flags = flagBytes.empty() ? 0 : static_cast<std::uint8_t>(flagBytes[0]);
    const Edition edition = (flags & 1) != 0 ? Edition::Classic : Edition::Full;
    JobConfig record = DecodeJobConfig(Part(input), edition);
    const std::string_view qr = Part(input), header = Part(input), footer = Part(input);

    const std::string work = fuzz::ScratchDir() + "work/",
                      program = fuzz::ScratchDir() + "program/";
    static const bool made = [&] {
        return std::system(("mkdir -p '" + work + "' '" + program + "'").c_str()) == 0;
    }();
    if (!made) std::abort();
    // The names are the target's, so that the files the input gives are the ones the job reads.
    record.HeaderName = "H";
    record.FooterName = "F";
    record.QrFileName = "Q";
    record.FontSetName.clear();
    record.PdfFolder = fuzz::ScratchDir();
    record.PdfFileName = "JOB.PDF";
    record.PdfCompress = (flags & 2) != 0;
    record.PdfProtect = (flags & 4) != 0;
    record.PrintHeader = (flags & 8) != 0;
    record.PrintFooter = (flags & 16) != 0;
    if (!WriteFileBytes(work + "JOB.CFG", EncodeJobConfig(record, edition)) ||
        !WriteFileBytes(work + "Q.QR", qr) || !WriteFileBytes(program + "H.HL2", header) ||
        !WriteFileBytes(program + "F.PA2", footer) || !WriteFileBytes(work + "JOB.TXT", input))
        std::abort();

    test::KeptMessages notifier;
    test::NoPictures pictures;
    JobDriver driver(DriverSetup{.edition = edition,
                                 .workDir = work,
                                 .programDir = program,
                                 .notifier = &notifier,
                                 .pictures = &pictures});
    // Failing is allowed (a strict field, a page that cannot begin); crashing is not.
    (void)driver.RenderPdf("JOB", fuzz::ScratchDir() + "JOB.PDF");
    return 0;
}
