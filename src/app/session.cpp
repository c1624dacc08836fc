/*
 * Points a session's render context at what the session owns, and turns a job name into a decoded
 * configuration with a printer, an orientation and a page size. ReadJobConfig does most of this:
 * it finds the file through JobFilePath, settles the font set, then sets up the printer and ends
 * with UpdatePageSize. Both printing steps work on the one printer list in the session.
 */
#include "app/session.h"

#include "core/cp1250.h"
#include "core/files.h"

namespace tisk {

std::string JobFilePath(const Session& session, const std::string& job, const char* extension) {
    const std::string name = Cp1250ToUtf8(job) + extension;
    if (!IsPlainFileName(name)) return {};
    return ResolveInDir(session.workDir, name);
}

void BindRenderContext(Session& session) {
    RenderContext& ctx = session.render;
    ctx.edition = session.edition;
    ctx.workDir = session.workDir;
    ctx.programDir = session.programDir;
    // These are borrowed pointers: bind again after replacing the session's notifier or picture
    // loader, or the context keeps the old object.
    ctx.notifier = session.notifier.get();
    ctx.pictures = session.pictures.get();
    ctx.fonts = &session.fontSet.fonts;
}

void UpdatePageSize(Session& session, bool pdf) {
    if (pdf) {
        session.render.PageWidthMm = 210;
        session.render.PageHeightMm = 290;
        return;
    }
    if (session.edition == Edition::Full) session.printers.Refresh(kJobPrinterListAge);
    session.render.PageWidthMm = static_cast<std::uint16_t>(session.printers.PageWidthMm());
    session.render.PageHeightMm = static_cast<std::uint16_t>(session.printers.PageHeightMm());
}

void ReadJobConfig(Session& session, JobConfig& record, const std::string& job, bool pdf) {
    if (session.edition == Edition::Full) session.printers.Refresh(kJobPrinterListAge);
    std::string bytes;
    const std::string path = JobFilePath(session, job, ".CFG");
    // A rejected name or a failed read leaves the bytes empty, and the record is then decoded from
    // no data.
    if (!path.empty())
        if (auto read = ReadFileBytes(path, JobConfig::SizeFor(session.edition))) bytes = *read;
    record = DecodeJobConfig(bytes, session.edition);
    // Noted before the defaults are applied, since afterwards a default name could not be told
    // from one the job gave.
    const bool fontSetNamed = !record.FontSetName.empty();
    ApplyNameDefaults(record);

    // A named set must exist; an unnamed one is the standard set without a word.
    const std::string fontSetPath = FontSetPath(session.programDir, record.FontSetName);
    if (fontSetNamed && (fontSetPath.empty() || !FileExists(fontSetPath))) {
        if (session.edition == Edition::Full) session.notifier->BringToFront();
        session.notifier->Show(Notifier::Kind::Error, MissingFontSetMessage(record.FontSetName));
        record.FontSetName = kDefaultFontSetName;
    }

    if (!pdf) {
        std::vector<std::string> names;
        for (const std::string& n : session.printers.Names()) names.push_back(Utf8ToCp1250(n));
        const auto index = SelectPrinterByName(names, record.PrinterName);
        // An unknown name falls back to the first printer; with no printers nothing is selected.
        if (!names.empty()) session.printers.Select(index ? static_cast<int>(*index) : 0);
        // Read after the selection and before any change, so it is the chosen printer's own
        // orientation.
        session.savedOrientation = session.printers.GetOrientation();
        if (const std::optional<Orientation> asked = RequestedOrientation(record))
            session.printers.SetOrientation(*asked);
    }
    // Comes last because the printer's page size is read from the printer and orientation set
    // above.
    UpdatePageSize(session, pdf);
}

}  // namespace tisk
