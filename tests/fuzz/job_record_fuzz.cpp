// The job record (.CFG) of either edition, and what reads its fields: the name defaults, the
// orientation, the PDF settings, the printer choice, the grid and the indent.
#include <cstdlib>
#include <string>
#include <vector>

#include "config/job_config.h"
#include "fuzz_support.h"
#include "job/job_renderer.h"
#include "pdf/pdf_output.h"
#include "render/metrics.h"
#include "render_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tisk;
    const std::string_view bytes = fuzz::Bytes(data, size);
    for (Edition edition : {Edition::Full, Edition::Classic}) {
        JobConfig job = DecodeJobConfig(bytes, edition);
        // Encoding what was decoded is a fixed point.
        const std::string once = EncodeJobConfig(job, edition);
        if (EncodeJobConfig(DecodeJobConfig(once, edition), edition) != once) std::abort();

        ApplyNameDefaults(job);
        (void)RequestedOrientation(job);
        (void)MissingFontSetMessage(job.FontSetName);
        (void)MakePdfSettings(job, "", Orientation::Portrait);
        const std::vector<std::string> printers = {"tisk-pdf", job.PrinterName.substr(0, 25),
                                                   "Printer with a rather long name"};
        if (const auto index = SelectPrinterByName(printers, job.PrinterName);
            index && *index >= printers.size())
            std::abort();

        test::RenderSetup r(edition);
        r.Output(4958, 7017).PageMm(210, 297);
        r.ctx.job = job;
        ComputePageMetrics(r.ctx);
        (void)ComputeLeftIndent(job, r.ctx.metrics, true);
        (void)ComputeLeftIndent(job, r.ctx.metrics, false);
    }
    return 0;
}
