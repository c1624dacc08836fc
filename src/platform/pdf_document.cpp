#include "platform/pdf_document.h"

// This file uses no PointerHolder, the type libqpdf is leaving behind.
#define POINTERHOLDER_TRANSITION 4

#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>
#include <system_error>
#include <utility>
#include <vector>

#include "core/numbers.h"
#include "platform/qt_canvas.h"

namespace tisk {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProducer = "tisk";

QPageLayout::Orientation ToQt(Orientation o) {
    return o == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

}  // namespace

QPageLayout PageLayoutFor(const std::optional<PaperSheet>& sheet, Orientation orientation) {
    if (!sheet)
        return QPageLayout(QPageSize(QPageSize::A4), ToQt(orientation), QMarginsF(0, 0, 0, 0),
                           QPageLayout::Point);
    const PaperSheet& s = *sheet;
    const QMarginsF margins = orientation == Orientation::Landscape
                                  ? QMarginsF(s.bottom, s.left, s.top, s.right)
                                  : QMarginsF(s.left, s.top, s.right, s.bottom);
    QPageLayout layout(QPageSize(QSizeF(s.width, s.height), QPageSize::Millimeter),
                       ToQt(orientation), QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // Margins a sheet cannot hold leave it without any.
    layout.setMargins(margins);
    return layout;
}

namespace {

QString ToQString(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// The finished document's catalog and information: title, author, producer, viewer settings.
void SetDocumentProperties(QPDF& pdf, const PdfSettings& settings) {
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(settings.title));
    info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(settings.author));
    info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(kProducer));

    QPDFObjectHandle root = pdf.getRoot();
    QPDFObjectHandle prefs = QPDFObjectHandle::newDictionary();
    prefs.replaceKey("/FitWindow", QPDFObjectHandle::newBool(true));
    root.replaceKey("/ViewerPreferences", prefs);
    root.replaceKey("/PageLayout", QPDFObjectHandle::newName("/OneColumn"));
}

// A URI link annotation of `page` over a rectangle the canvas collected, as a direct object. The
// canvas measures from the top-left of the page, PDF from the bottom-left.
QPDFObjectHandle LinkAnnotation(QPDFPageObjectHelper& page, const QtCanvas::Link& link) {
    const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
    QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
    action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
    action.replaceKey("/URI", QPDFObjectHandle::newString(link.url));
    QPDFObjectHandle annot = QPDFObjectHandle::newDictionary();
    annot.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
    annot.replaceKey("/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                  box.llx + link.left, box.ury - link.bottom, box.llx + link.right,
                                  box.ury - link.top)));
    QPDFObjectHandle border = QPDFObjectHandle::newArray();
    for (int k = 0; k < 3; ++k) border.appendItem(QPDFObjectHandle::newInteger(0));
    annot.replaceKey("/Border", border);
    annot.replaceKey("/A", action);
    annot.replaceKey("/P", page.getObjectHandle());
    return annot;
}

// Link annotations on every page, one list of links per page.
void AddLinks(QPDF& pdf, const std::vector<std::vector<QtCanvas::Link>>& links) {
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    for (std::size_t i = 0; i < pages.size() && i < links.size(); ++i) {
        if (links[i].empty()) continue;
        QPDFObjectHandle page = pages[i].getObjectHandle();
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray()) {
            annots = QPDFObjectHandle::newArray();
            page.replaceKey("/Annots", annots);
        }
        for (const QtCanvas::Link& link : links[i])
            annots.appendItem(pdf.makeIndirectObject(LinkAnnotation(pages[i], link)));
    }
}

// Where the file's last cross-reference section starts, when it is a classic table as Qt writes
// it: "startxref", its offset and "%%EOF" at the end, "xref" at that offset. -1 otherwise.
qint64 ClassicXrefOffset(QFile& file) {
    const qint64 size = file.size();
    const qint64 tailSize = std::min<qint64>(size, 1024);
    if (!file.seek(size - tailSize)) return -1;
    const QByteArray tail = file.read(tailSize);
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0) return -1;
    // "startxref", blanks, 1 to 15 digits, blanks, "%%EOF", blanks, and nothing else.
    const std::string end = tail.mid(at + 9).toStdString();
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
    };
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        const std::size_t from = i;
        while (i < end.size() && blank(end[i])) ++i;
        return i > from;
    };
    if (!skipBlanks()) return -1;
    const std::size_t digits = i;
    while (i < end.size() && end[i] >= '0' && end[i] <= '9') ++i;
    if (i == digits || i - digits > 15) return -1;
    const qint64 offset = std::stoll(end.substr(digits, i - digits));
    if (!skipBlanks() || end.compare(i, 5, "%%EOF") != 0) return -1;
    i += 5;
    skipBlanks();
    if (i != end.size()) return -1;
    if (offset >= size || !file.seek(offset) || file.read(4) != "xref") return -1;
    return offset;
}

// The incremental update that finishes Qt's output in `file` without rewriting it: new versions
// of the catalog, the document information and the annotation lists (or pages) that get links,
// the link annotations, a cross-reference section for these objects only and a trailer pointing
// back at Qt's. Empty when the file is not the shape expected.
//
// libqpdf keeps every object it has read or made, so only the objects that change are read, and
// the annotations are written from transient direct objects under numbers given here.
std::string IncrementalUpdate(QFile& file, const PdfSettings& settings,
                              const std::vector<std::vector<QtCanvas::Link>>& links) {
    const qint64 prevXref = ClassicXrefOffset(file);
    if (prevXref < 0) return {};
    QPDF pdf;
    pdf.processFile(file.fileName().toStdString().c_str());
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle root = pdf.getRoot();
    // Qt lists every page in the root of the page tree.
    QPDFObjectHandle kids = root.getKey("/Pages").getKey("/Kids");
    if (trailer.hasKey("/XRefStm") || !trailer.getKey("/Size").isInteger() || !kids.isArray() ||
        !root.getKey("/Pages").getKey("/Count").isInteger() ||
        root.getKey("/Pages").getKey("/Count").getIntValue() != kids.getArrayNItems())
        return {};
    int next = trailer.getKey("/Size").getIntValueAsInt();

    const qint64 size = file.size();
    std::string update;
    if (!file.seek(size - 1)) return {};
    const QByteArray last = file.read(1);
    if (last != "\n" && last != "\r") update += "\n";
    std::vector<std::pair<QPDFObjGen, qint64>> offsets;
    auto add = [&](QPDFObjGen og, const std::string& value) {
        offsets.emplace_back(og, size + static_cast<qint64>(update.size()));
        update += std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " obj\n" +
                  value + "\nendobj\n";
    };

    SetDocumentProperties(pdf, settings);
    QPDFObjectHandle info = trailer.getKey("/Info");
    const QPDFObjGen infoId = info.isIndirect() ? info.getObjGen() : QPDFObjGen(next++, 0);
    add(root.getObjGen(), root.unparseResolved());
    add(infoId, info.unparseResolved());

    for (std::size_t i = 0; i < links.size() && i < static_cast<std::size_t>(kids.getArrayNItems());
         ++i) {
        if (links[i].empty()) continue;
        QPDFObjectHandle page = kids.getArrayItem(static_cast<int>(i));
        if (!page.isIndirect() || !page.isPageObject()) return {};
        QPDFPageObjectHelper helper(page);
        QPDFObjectHandle annots = page.getKey("/Annots");
        std::string list = "[";
        if (annots.isArray())
            for (QPDFObjectHandle& item : annots.aitems()) list += " " + item.unparse();
        for (const QtCanvas::Link& link : links[i]) {
            const QPDFObjGen id(next++, 0);
            add(id, LinkAnnotation(helper, link).unparse());
            list += " " + std::to_string(id.getObj()) + " 0 R";
        }
        list += " ]";
        if (annots.isIndirect()) {
            add(annots.getObjGen(), list);
        } else {
            // The page's dictionary ends in ">>"; the new list goes right before it.
            QPDFObjectHandle copy = page.shallowCopy();
            copy.removeKey("/Annots");
            const std::string dict = copy.unparse();
            add(page.getObjGen(), dict.substr(0, dict.size() - 2) + "/Annots " + list + " >>");
        }
    }
    // A damaged file that libqpdf had to reconstruct has no table to point back at.
    if (pdf.anyWarnings()) return {};

    const qint64 xref = size + static_cast<qint64>(update.size());
    update += "xref\n";
    std::sort(offsets.begin(), offsets.end());
    // One subsection for each run of consecutive object numbers.
    for (std::size_t i = 0; i < offsets.size();) {
        std::size_t j = i + 1;
        while (j < offsets.size() && offsets[j].first.getObj() == offsets[j - 1].first.getObj() + 1)
            ++j;
        update += std::to_string(offsets[i].first.getObj()) + " " + std::to_string(j - i) + "\n";
        for (; i < j; ++i) {
            char entry[32];
            std::snprintf(entry, sizeof entry, "%010lld %05d n \n",
                          static_cast<long long>(offsets[i].second), offsets[i].first.getGen());
            update += entry;
        }
    }
    update += "trailer\n<< /Size " + std::to_string(next) + " /Root " + root.unparse() + " /Info " +
              std::to_string(infoId.getObj()) + " " + std::to_string(infoId.getGen()) +
              " R /Prev " + std::to_string(prevXref);
    if (trailer.hasKey("/ID")) update += " /ID " + trailer.getKey("/ID").unparseResolved();
    update += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return update;
}

// Gives the finished file the mode of any new file (temporary files are private to their owner)
// and renames it to the target.
Status MoveIntoPlace(QTemporaryFile& file, const std::string& target) {
    const std::string path = file.fileName().toStdString();
    const mode_t mask = ::umask(0);
    ::umask(mask);
    std::error_code ec;
    if (::chmod(path.c_str(), 0666 & ~mask) != 0)
        ec = std::error_code(errno, std::generic_category());
    else
        fs::rename(path, target, ec);
    if (ec) return Status::Error("Soubor PDF " + Quoted(target) + " nelze zapsat: " + ec.message());
    file.setAutoRemove(false);
    return {};
}

}  // namespace

struct PdfDocument::Impl {
    PdfSettings settings;
    fs::path folder;
    // What Qt draws lands here first; it is finished in place by an appended update or rewritten
    // by libqpdf into a second temporary file, then renamed to the target. Both live in the
    // target's folder, so the rename stays on one disk.
    std::unique_ptr<QTemporaryFile> raw;
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<QtCanvas> canvas;
    std::vector<std::vector<QtCanvas::Link>> links;  // per page
    Orientation orientation = Orientation::Portrait;

    void Reset() {
        canvas.reset();
        if (painter && painter->isActive()) painter->end();
        painter.reset();
        writer.reset();
        raw.reset();  // removes the file
        links.clear();
    }

    Result<std::unique_ptr<QTemporaryFile>> NewTempFile() const {
        const fs::path target(settings.path);
        auto file = std::make_unique<QTemporaryFile>(
            ToQString((folder / ("." + target.filename().string() + ".XXXXXX")).string()));
        file->setAutoRemove(true);
        if (!file->open())
            return Status::Error("Soubor PDF " + Quoted(settings.path) +
                                 " nelze vytvo\xC5\x99it: " + file->errorString().toStdString());
        return file;
    }

    Status Finish();
};

PdfDocument::PdfDocument() : impl_(std::make_unique<Impl>()) {}

PdfDocument::~PdfDocument() {
    Abort();
}

Result<Canvas*> PdfDocument::Begin(const PdfSettings& settings) {
    Abort();
    Impl& d = *impl_;
    d.settings = settings;
    d.orientation = settings.orientation;
    const fs::path target(settings.path);
    d.folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    if (target.filename().empty())
        return Status::Error("Soubor PDF " + Quoted(settings.path) + " nem\xC3\xA1 jm\xC3\xA9no.");
    if (!fs::is_directory(d.folder, ec))
        return Status::Error("Soubor PDF " + Quoted(settings.path) +
                             " nelze vytvo\xC5\x99it: slo\xC5\xBEka " + Quoted(d.folder.string()) +
                             " neexistuje.");
    Result<std::unique_ptr<QTemporaryFile>> raw = d.NewTempFile();
    if (!raw) return raw.status();
    d.raw = std::move(*raw);

    d.writer = std::make_unique<QPdfWriter>(d.raw.get());
    d.writer->setResolution(settings.resolution);
    d.writer->setPageLayout(PageLayoutFor(settings.sheet, d.orientation));
    d.writer->setTitle(ToQString(settings.title));
    d.writer->setCreator(QString::fromLatin1(kProducer));
    d.painter = std::make_unique<QPainter>();
    if (!d.painter->begin(d.writer.get())) {
        d.Reset();
        return Status::Error("Soubor PDF " + Quoted(settings.path) + " nelze za\xC4\x8D\xC3\xADt.");
    }
    d.links.emplace_back();
    d.canvas = std::make_unique<QtCanvas>(d.painter.get(), settings.resolution);
    return static_cast<Canvas*>(d.canvas.get());
}

Canvas* PdfDocument::NewPage(Orientation orientation) {
    Impl& d = *impl_;
    if (!Printing()) return nullptr;
    d.links.back() = d.canvas->TakeLinks();
    d.orientation = orientation;
    // A layout set right before newPage() applies to the new page.
    d.writer->setPageLayout(PageLayoutFor(d.settings.sheet, orientation));
    d.writer->newPage();
    d.links.emplace_back();
    d.canvas->StartNewPage();
    return d.canvas.get();
}

Status PdfDocument::Impl::Finish() {
    links.back() = canvas->TakeLinks();
    canvas.reset();
    const bool painted = painter->end();
    painter.reset();
    writer.reset();
    if (!painted || !raw->flush())
        return Status::Error("Soubor PDF " + Quoted(settings.path) + " nelze zapsat.");
    const std::string rawPath = raw->fileName().toStdString();
    // Without protection and with Qt's compressed streams, Qt's output stays as it is and the
    // finishing touches are appended to it, so memory does not grow with the page count. Else
    // libqpdf rewrites every object into a second file.
    if (!settings.protect && settings.compress) {
        std::string update;
        try {
            update = IncrementalUpdate(*raw, settings, links);
        } catch (const std::exception& e) {
            return Status::Error("Soubor PDF " + Quoted(settings.path) +
                                 " nelze dokon\xC4\x8Dit: " + e.what());
        }
        if (!update.empty()) {
            const QByteArray bytes = QByteArray::fromStdString(update);
            if (!raw->seek(raw->size()) || raw->write(bytes) != bytes.size() || !raw->flush())
                return Status::Error("Soubor PDF " + Quoted(settings.path) +
                                     " nelze zapsat: " + raw->errorString().toStdString());
            return MoveIntoPlace(*raw, settings.path);
        }
    }
    Result<std::unique_ptr<QTemporaryFile>> made = NewTempFile();
    if (!made) return made.status();
    std::unique_ptr<QTemporaryFile> out = std::move(*made);
    const std::string outPath = out->fileName().toStdString();
    out->close();
    try {
        QPDF pdf;
        pdf.processFile(rawPath.c_str());
        SetDocumentProperties(pdf, settings);
        AddLinks(pdf, links);

        QPDFWriter w(pdf, outPath.c_str());
        // Qt compresses its streams itself: kept as they are when compression is wanted, else
        // decoded and left plain. Small objects go into object streams.
        w.setDecodeLevel(settings.compress ? qpdf_dl_none : qpdf_dl_generalized);
        w.setCompressStreams(settings.compress);
        w.setObjectStreamMode(qpdf_o_generate);
        if (settings.protect) {
            // Passwords of this security handler are PDFDocEncoding bytes.
            const std::string owner = QUtil::utf8_to_pdf_doc(settings.ownerPassword);
            w.setR4EncryptionParametersInsecure("", owner.c_str(), /*accessibility*/ true,
                                                /*extract*/ true, /*assemble*/ false,
                                                /*annotate_and_form*/ false,
                                                /*form_filling*/ false, /*modify_other*/ false,
                                                qpdf_r3p_full, /*encrypt_metadata*/ true,
                                                /*use_aes*/ true);
        }
        w.write();
    } catch (const std::exception& e) {
        // libqpdf's messages name the temporary file, never a password.
        return Status::Error("Soubor PDF " + Quoted(settings.path) +
                             " nelze dokon\xC4\x8Dit: " + e.what());
    }
    return MoveIntoPlace(*out, settings.path);
}

Status PdfDocument::End() {
    if (!Printing()) return Status::Error("Dokument PDF nebyl zah\xC3\xA1jen.");
    const Status finished = impl_->Finish();
    impl_->Reset();
    return finished;
}

void PdfDocument::Abort() {
    impl_->Reset();
}

bool PdfDocument::Printing() const {
    return impl_->painter && impl_->painter->isActive();
}

int PdfDocument::PageWidth() const {
    return impl_->writer ? impl_->writer->width() : 0;
}

int PdfDocument::PageHeight() const {
    return impl_->writer ? impl_->writer->height() : 0;
}

int PdfDocument::PageWidthMm() const {
    if (!impl_->settings.sheet) return impl_->orientation == Orientation::Landscape ? 297 : 210;
    return Round(PageLayoutFor(impl_->settings.sheet, impl_->orientation)
                     .paintRect(QPageLayout::Millimeter)
                     .width());
}

int PdfDocument::PageHeightMm() const {
    if (!impl_->settings.sheet) return impl_->orientation == Orientation::Landscape ? 210 : 297;
    return Round(PageLayoutFor(impl_->settings.sheet, impl_->orientation)
                     .paintRect(QPageLayout::Millimeter)
                     .height());
}

double PdfDocument::UnitsPerPoint() const {
    return impl_->settings.resolution / 72.0;
}

QPainter* PdfDocument::Painter() const {
    return Printing() ? impl_->painter.get() : nullptr;
}

}  // namespace tisk
