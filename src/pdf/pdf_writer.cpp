/*
 * Turns pages drawn on one canvas into a PDF's object tree. Begin opens the file and reserves the
 * numbers of the page tree and the resource dictionary, which pages refer to before either is
 * written. NewPage closes the page before it and sets up the canvas; a closed page's content comes
 * back through a callback that writes its annotations, stream and page object. Finish settles the
 * canvas, then writes the fonts, shared resources, page tree, document information and catalog,
 * and Commit comes last. A new Begin or Abort at any point drops what is unfinished.
 */
#include "pdf/pdf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

#include "core/numbers.h"
#include "pdf/pdf_file.h"
#include "pdf/pdfa.h"

namespace tisk {
namespace {

// Serves as both creator and producer, in the information dictionary and in the XMP metadata, so
// the two agree.
constexpr const char* kProducer = "tisk";

std::string MediaBox(double widthPt, double heightPt) {
    std::string box = "[0 0 ";
    AppendNumber(box, widthPt);
    box += ' ';
    AppendNumber(box, heightPt);
    return box + "]";
}

}  // namespace

// What the document holds across pages: its settings, what its pages share, the page tree and
// the one canvas.
struct PdfWriter::Impl {
    explicit Impl(FontResolver& r) : resolver(r), doc(r) {}

    // Kept beside `doc` so that Begin can build a fresh Impl with the same resolver.
    FontResolver& resolver;
    PdfSettings settings;
    PdfResources doc;
    bool printing = false;
    // Object number reserved in Begin, because each page names its parent before the tree itself
    // is written.
    int pagesObject = 0;
    // Page object numbers in the order they were written, which becomes the reading order in Kids.
    std::vector<int> pages;
    PdfPageArea area{0, 0, 595, 842};  // of the current page
    double firstWidthPt = 595, firstHeightPt = 842;
    // Declared after `doc`, which it draws into, so it is destroyed first.
    std::unique_ptr<PdfCanvas> canvas;
    bool pageOpen = false;
    // Counted on the caller's side: `pages` may still be filling on the drawing thread and can't
    // tell whether a page was begun.
    std::size_t pagesBegun = 0;

    double UnitsPerPoint() const { return settings.resolution / 72.0; }
    void EndPage();
    // The page's objects, once its drawing is done; on the canvas's drawing thread, where it
    // has one, and the page tree's list and first size are that thread's until the canvas
    // settles.
    void WritePage(PdfCanvas::PageContent c, double pageWidthPt, double pageHeightPt,
                   const PdfPageArea& pageArea);
};

void PdfWriter::Impl::EndPage() {
    if (!pageOpen) return;
    pageOpen = false;
    // Size and area are captured by value: the callback may run after NewPage has already stored
    // the next page's numbers in `doc` and `area`.
    canvas->EndPage([this, w = doc.pageWidthPt, h = doc.pageHeightPt,
                     a = area](PdfCanvas::PageContent c) { WritePage(std::move(c), w, h, a); });
}

void PdfWriter::Impl::WritePage(PdfCanvas::PageContent c, double pageWidthPt, double pageHeightPt,
                                const PdfPageArea& pageArea) {
    PdfFile& file = doc.file;
    // Both numbers are taken up front, since annotations point back to the page through /P before
    // the page object exists.
    const int content = file.Reserve();
    const int page = file.Reserve();
    std::string annots;
    for (const auto& link : c.links) {
        const int annot = file.Reserve();
        std::string a = "<</Type/Annot/Subtype/Link/Rect[";
        // Links are measured down from the area's top, PDF rectangles up from the page's bottom,
        // so top and bottom swap. On an 842 pt page with the area at 0, a link from 100 to 120
        // becomes 722 to 742.
        for (double v : {pageArea.left + link.left, pageHeightPt - pageArea.top - link.bottom,
                         pageArea.left + link.right, pageHeightPt - pageArea.top - link.top}) {
            AppendNumber(a, v);
            a += ' ';
        }
        a += "]/Border[0 0 0]/A<</S/URI/URI" + PdfByteString(link.url) + ">>/P " +
             std::to_string(page) + " 0 R";
        // Kept documents print their links' areas (the print flag) as PDF/A asks.
        if (doc.pdfa) a += "/F 4";
        a += ">>";
        file.AddObject(annot, std::move(a));
        annots += std::to_string(annot) + " 0 R ";
    }
    file.AddStream(content, "", std::move(c.content), PdfFile::Flate::Strong);
    // The size of the first page and the one resource dictionary stand in the page tree, which
    // every page inherits from.
    if (pages.empty()) {
        firstWidthPt = pageWidthPt;
        firstHeightPt = pageHeightPt;
    }
    std::string dict = "<</Type/Page/Parent " + std::to_string(pagesObject) + " 0 R";
    // Only a page unlike the first carries its own box: after a 595 x 842 first page, a landscape
    // one adds [0 0 842 595].
    if (pageWidthPt != firstWidthPt || pageHeightPt != firstHeightPt)
        dict += "/MediaBox" + MediaBox(pageWidthPt, pageHeightPt);
    dict += "/Contents " + std::to_string(content) + " 0 R";
    if (!annots.empty()) dict += "/Annots[" + annots + "]";
    dict += ">>";
    file.AddObject(page, std::move(dict));
    pages.push_back(page);
}

PdfWriter::PdfWriter(FontResolver& resolver) : impl_(std::make_unique<Impl>(resolver)) {}

PdfWriter::~PdfWriter() {
    Abort();
}

bool PdfWriter::Begin(const PdfSettings& settings, std::string* error) {
    Abort();
    // Taken out before the old Impl is destroyed; the reference is to the resolver outside it, so
    // it stays valid.
    FontResolver& resolver = impl_->resolver;
    impl_ = std::make_unique<Impl>(resolver);
    Impl& d = *impl_;
    d.settings = settings;
    // At least 1, because NewPage divides by it.
    d.settings.resolution = std::max(1, settings.resolution);
    // PDF/A wins over protection when both are asked for. On failure `printing` stays false, so
    // NewPage returns null and Finish reports a document not begun.
    if (!d.doc.file.Open({settings.path, settings.compress, settings.protect && !settings.pdfa,
                          settings.ownerPassword, settings.privateFile},
                         error))
        return false;
    d.pagesObject = d.doc.file.Reserve();
    d.doc.resourcesObject = d.doc.file.Reserve();
    d.doc.resolution = d.settings.resolution;
    d.doc.pdfa = settings.pdfa;
    if (settings.pdfa) d.doc.pictures.KeepUnsmoothed();
    d.doc.drawingThread = settings.drawingThread;
    // Made once the shared resolution, PDF/A form and thread choice are in place.
    d.canvas.reset(new PdfCanvas(d.doc));
    d.printing = true;
    return true;
}

PdfCanvas* PdfWriter::NewPage(double widthPoints, double heightPoints, const PdfPageArea& area) {
    Impl& d = *impl_;
    if (!d.printing) return nullptr;
    d.EndPage();
    d.doc.pageWidthPt = widthPoints;
    d.doc.pageHeightPt = heightPoints;
    d.area =
        area.width > 0 && area.height > 0 ? area : PdfPageArea{0, 0, widthPoints, heightPoints};
    // The sheet in page units, from the area's top-left corner.
    const double u = d.UnitsPerPoint();
    // Rounded outwards so that the whole sheet is covered: at 600 units an inch, an area 10 pt
    // from the left puts the sheet's left edge at floor(-83.33) = -84.
    const Rect sheet{static_cast<int>(std::floor(-d.area.left * u)),
                     static_cast<int>(std::floor(-d.area.top * u)),
                     static_cast<int>(std::ceil((widthPoints - d.area.left) * u)),
                     static_cast<int>(std::ceil((heightPoints - d.area.top) * u))};
    // Device units with the origin at the top-left corner of the area.
    const double s = 72.0 / d.settings.resolution;
    // The negative y scale turns the canvas's downward axis into PDF's upward one. At 600 units an
    // inch s is 0.12, so with the area at the corner of an 842 pt page, (600, 600) lands at x 72,
    // y 770.
    d.canvas->BeginPage(sheet,
                        PdfNumber(s, 10) + " 0 0 " + PdfNumber(-s, 10) + " " +
                            PdfNumber(d.area.left, 4) + " " +
                            PdfNumber(heightPoints - d.area.top, 4) + " cm\n",
                        widthPoints, heightPoints);
    d.pageOpen = true;
    ++d.pagesBegun;
    return d.canvas.get();
}

bool PdfWriter::End(std::string* error) {
    // A failed Finish stops here, so Commit never runs on an incomplete file.
    return Finish(error) && Commit(error);
}

// `error` must not be null, as the failures below write through it directly.
bool PdfWriter::Finish(std::string* error) {
    Impl& d = *impl_;
    if (!d.printing) {
        *error = "Dokument PDF nebyl zah\xC3\xA1jen.";
        return false;
    }
    // A document without pages gets one blank page, 595 x 842 pt by default, so the page tree is
    // not empty.
    if (d.pagesBegun == 0) NewPage(d.doc.pageWidthPt, d.doc.pageHeightPt, d.area);
    d.EndPage();
    // Has to come before anything below reads the fonts, XObjects or page list, which drawing may
    // still be changing.
    d.canvas->Settle();
    d.doc.fonts.Write(d.doc.file);

    std::string resources = "<<" + d.doc.fonts.ResourceEntry();
    if (!d.doc.xobjects.empty()) {
        resources += "/XObject<<";
        for (const auto& [name, object] : d.doc.xobjects)
            resources += "/" + name + " " + std::to_string(object) + " 0 R";
        resources += ">>";
    }
    // Written only now that every font and picture is known; pages reach it by inheritance from
    // the page tree.
    d.doc.file.AddObject(d.doc.resourcesObject, resources + ">>");
    std::string kids;
    for (int page : d.pages) kids += std::to_string(page) + " 0 R ";
    d.doc.file.AddObject(d.pagesObject,
                         "<</Type/Pages/Count " + std::to_string(d.pages.size()) + "/MediaBox" +
                             MediaBox(d.firstWidthPt, d.firstHeightPt) + "/Resources " +
                             std::to_string(d.doc.resourcesObject) + " 0 R/Kids[" + kids + "]>>");
    const int info = d.doc.file.Reserve();
    // One moment for all the dates, so the information dictionary and the XMP can't differ.
    const std::time_t now = std::time(nullptr);
    const std::string date = PdfByteString(PdfDate(now));
    d.doc.file.AddObject(info, "<</Title" + PdfTextString(d.settings.title) + "/Author" +
                                   PdfTextString(d.settings.author) + "/Creator(" + kProducer +
                                   ")/Producer(" + kProducer + ")/CreationDate" + date +
                                   "/ModDate" + date + ">>");
    std::string pdfa;
    if (d.settings.pdfa) {
        // The PDF/A form: the information again as XMP, and the colours' sRGB output intent.
        const std::optional<std::string> profile = SrgbProfile();
        if (!profile) {
            *error = "Soubor PDF/A " + d.settings.path +
                     " nelze zapsat: chyb\xC3\xAD profil sRGB (icc-profiles-free).";
            Abort();
            return false;
        }
        // The metadata stays uncompressed, while the profile is declared with three components for
        // RGB.
        const int metadata = d.doc.file.Reserve(), icc = d.doc.file.Reserve();
        d.doc.file.AddStream(
            metadata, "/Type/Metadata/Subtype/XML",
            XmpMetadata(d.settings.title, d.settings.author, kProducer, kProducer, now),
            PdfFile::Flate::None);
        d.doc.file.AddStream(icc, "/N 3", *profile);
        pdfa = "/Metadata " + std::to_string(metadata) + " 0 R/OutputIntents[" +
               SrgbOutputIntent(icc) + "]";
    }
    const int root = d.doc.file.Reserve();
    d.doc.file.AddObject(
        root, "<</Type/Catalog/Pages " + std::to_string(d.pagesObject) +
                  " 0 R/ViewerPreferences<</FitWindow true>>/PageLayout/OneColumn" + pdfa + ">>");
    const bool ok = d.doc.file.Finish(root, info, error);
    // Cleared whether or not the file was finished, so a second call reports a document not begun.
    d.printing = false;
    // Canvas pointers handed out by NewPage are dangling from here on.
    d.canvas.reset();
    return ok;
}

const std::string& PdfWriter::FinishedPath() const {
    return impl_->doc.file.FinishedPath();
}

bool PdfWriter::Commit(std::string* error) {
    return impl_->doc.file.Commit(error);
}

void PdfWriter::Abort() {
    // The canvas first: its drawing thread may still write into the file.
    impl_->canvas.reset();
    impl_->doc.file.Abort();
    impl_->printing = false;
    impl_->pageOpen = false;
}

bool PdfWriter::Printing() const {
    return impl_->printing;
}

int PdfWriter::PageWidth() const {
    // Rounded to the nearest unit, not outwards like the sheet: 595 pt at 600 units an inch is
    // 4958.33, so 4958 here.
    return Round(impl_->area.width * impl_->UnitsPerPoint());
}

int PdfWriter::PageHeight() const {
    return Round(impl_->area.height * impl_->UnitsPerPoint());
}

double PdfWriter::UnitsPerPoint() const {
    return impl_->UnitsPerPoint();
}

}  // namespace tisk
