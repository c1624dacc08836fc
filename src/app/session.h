#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "canvas/notifier.h"
#include "canvas/picture_loader.h"
#include "config/font_set.h"
#include "config/job_config.h"
#include "core/edition.h"
#include "platform/printers.h"
#include "render/render_context.h"

namespace tisk {

// The process state the main form owns: directories, printers, the two records, the font set,
// and the render state that lives across jobs.
struct Session {
    Edition edition = Edition::Full;
    std::string workDir;     // ends with '/'
    std::string programDir;  // ends with '/'
    std::uint32_t hostWindow = 0;

    Printers printers;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<PictureLoader> pictures;
    FontSetState fontSet;

    JobConfig settingsRecord;
    RenderContext render;  // holds the job record, page size in mm and the drawing state
    Orientation savedOrientation = Orientation::Portrait;
    // Called after every page, so requests that arrive during a long job are taken in.
    std::function<void()> pumpEvents;
    // True once the program has been asked to end; the job running is then abandoned.
    std::function<bool()> stopRequested;
};

// How recently the printing system must have confirmed the printer list for a job to use it
// without asking again: the list its request was checked against, one queue timer's interval
// before, serves it. Every request is checked anew, so the next job sees any printer that
// appeared or went away.
inline constexpr std::chrono::milliseconds kJobPrinterListAge(200);

// Points the render context at the session's edition, directories, notifier, pictures and fonts.
void BindRenderContext(Session& session);

// Fills `record` from <work dir><job>.CFG with its defaults; for printer output selects the
// named printer (or the first one) and applies the orientation, saving the previous one; sets
// the page size in millimetres. `job` is code page 1250.
void ReadJobConfig(Session& session, JobConfig& record, const std::string& job, bool pdf);
// PageWidthMm and PageHeightMm for the current output.
void UpdatePageSize(Session& session, bool pdf);

// The path of a job file (<job><extension>) in the working directory; empty when the name
// would leave it.
std::string JobFilePath(const Session& session, const std::string& job, const char* extension);

}  // namespace tisk
