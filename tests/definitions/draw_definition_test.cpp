/*
 * Draws definitions on canvases that record their calls and checks what reaches them: place and
 * size by kind, restored canvas state, fitted text, warnings, clamping, groups and the cache. A
 * case writes a definition file under dir, calls DrawDefinition with an OutputPage and then looks
 * at three results: the returned height in centimetres, the rectangle stored in last, and the
 * recorded calls. A cache set in the page carries what was read from one call to the next. The
 * fuzz case also takes the designer's path, with LoadDefinition followed by DrawObject for each
 * object.
 */
#include <algorithm>
#include <filesystem>
#include <random>

#include "canvas/recording_canvas.h"
#include "definition_files.h"
#include "definitions/draw.h"
#include "definitions/draw_object.h"

namespace tisk::test {
namespace {

using Op = RecordingCanvas::Op;

// A page of 10 units a millimetre, so that millimetres read directly as units.
class DefinitionPageTest : public TempDirTest {
  protected:
    // The scale comes from 2100 units over 210 mm. Pictures, notifier and cache are left for a
    // test to set when it needs them.
    OutputPage Page() {
        OutputPage p;
        p.pageWidth = 2100;
        p.pageHeight = 2970;
        p.pageWidthMm = 210;
        p.programDir = dir;
        return p;
    }
};

class DrawDefinitionTest : public DefinitionPageTest {
  protected:
    // Without a rectangle the result is empty, so a comparison fails plainly instead of indexing
    // an empty list.
    std::vector<int> FirstRect(const RecordingCanvas& c) {
        const auto rects = c.Of(Op::Rectangle);
        return rects.empty() ? std::vector<int>{} : rects[0].args;
    }
    RecordingCanvas canvas;
    // Starts with values no test expects, so a call that leaves it untouched is noticed.
    Rect last{9, 9, 9, 9};
};

TEST_F(DrawDefinitionTest, PlacementByKind) {
    // Each definition holds one rectangle from (0, 0) to (50 mm, 30 mm).
    const std::string rect = ObjectRecord(Obj{kRectangleObject, 0, 0, 50, 30});
    Write("H.HL2", SizeRecord(0, 2.0) + rect);
    Write("F.PA2", SizeRecord(0, 1.8) + rect);
    Write("G.GP2", SizeRecord(5, 3) + rect);
    Write("B.BAN", SizeRecord(0, 2.5) + rect);
    struct Row {
        DefinitionKind kind;
        const char* name;
        int x, y;
        bool anchored;
        double height;
        std::vector<int> drawn;
        Rect last;
    };
    // Expected places, worked out: the footer is 180 high and starts at 2970 - 180 = 2790, with
    // its object running past the page end uncut. An anchored element stands centred on x with its
    // bottom at y: 1000 - 250 = 750 and 800 - 300 = 500. Unanchored, it ends at x and hangs down
    // from y: 1000 - 500 = 500. A banner ignores x for its objects. The last rectangle starts at
    // the given point, whatever place the objects were drawn at; for header and footer that point
    // is the origin.
    const Row rows[] = {
        {DefinitionKind::Header, "H", 0, 0, false, 2.0, {0, 0, 500, 300}, {0, 0, 2100, 200}},
        {DefinitionKind::Footer, "F", 0, 0, false, 1.8, {0, 2790, 500, 3090}, {0, 0, 2100, 180}},
        {DefinitionKind::GraphicElement,
         "G",
         1000,
         800,
         true,
         3.0,
         {750, 500, 1250, 800},
         {1000, 800, 1500, 1100}},
        {DefinitionKind::GraphicElement,
         "G",
         1000,
         800,
         false,
         3.0,
         {500, 800, 1000, 1100},
         {1000, 800, 1500, 1100}},
        {DefinitionKind::Banner,
         "B",
         400,
         700,
         false,
         2.5,
         {0, 700, 500, 1000},
         {400, 700, 2100, 950}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name + std::to_string(r.anchored));
        canvas.calls.clear();
        // The height comes from the file's own number format, so the expected value is rounded the
        // same way: 1.8 need not return as the same double.
        EXPECT_DOUBLE_EQ(DrawDefinition(Page(), r.kind, r.name, r.x, r.y, r.anchored, canvas, last),
                         RoundToReal48(r.height));
        EXPECT_EQ(FirstRect(canvas), r.drawn);
        EXPECT_EQ(last, r.last);
    }
}

TEST_F(DrawDefinitionTest, MissingDefinitionDrawsNothing) {
    canvas.font.name = "Tahoma";
    const RecordingCanvas before = canvas;
    EXPECT_EQ(
        DrawDefinition(Page(), DefinitionKind::GraphicElement, "Nic", 500, 500, true, canvas, last),
        0);
    EXPECT_EQ(last, Rect{});
    EXPECT_TRUE(canvas.calls.empty());
    EXPECT_EQ(canvas.font, before.font);
}

// The file is there and valid, so it is the edition alone that makes the result 0 and keeps the
// canvas empty.
TEST_F(DrawDefinitionTest, ClassicEditionHasNoBanners) {
    Write("B.BAN", SizeRecord(0, 2.5) + ObjectRecord(Obj{kRectangleObject, 0, 0, 5, 5}));
    OutputPage page = Page();
    page.edition = Edition::Classic;
    EXPECT_EQ(DrawDefinition(page, DefinitionKind::Banner, "B", 0, 0, false, canvas, last), 0);
    EXPECT_TRUE(canvas.calls.empty());
}

TEST_F(DrawDefinitionTest, CanvasStateComesBack) {
    Write("H.HL2", SizeRecord(0, 2.0) + ObjectRecord(Obj{kRectangleObject, 0, 0, 5, 5, 0xFF, 7}) +
                       ObjectRecord(Obj{kTextObject, 1, 1, 40, 5, 0x808080, 0, "Firma\xAE s.r.o.",
                                        "Verdana", 30, kUnderline}));
    // Pen, brush and font get values that differ from those of the objects. The checks for a
    // rectangle and for text come first, since a drawing that did nothing would restore the state
    // just as well.
    canvas.pen = {0x111111, 5, PenStyle::Dot};
    canvas.brush = {0x222222, BrushStyle::Solid};
    canvas.font.name = "Courier New";
    canvas.font.height = -40;
    canvas.font.color = 0x333333;
    const Pen pen = canvas.pen;
    const Brush brush = canvas.brush;
    const Font font = canvas.font;
    DrawDefinition(Page(), DefinitionKind::Header, "H", 0, 0, false, canvas, last);
    EXPECT_EQ(canvas.Of(Op::Rectangle).size(), 1u);
    EXPECT_NE(canvas.AllText(), "");
    EXPECT_EQ(canvas.pen, pen);
    EXPECT_EQ(canvas.brush, brush);
    EXPECT_EQ(canvas.font, font);
}

TEST_F(DrawDefinitionTest, TextOnOutputIsFittedToItsDesignedWidth) {
    // 40 mm wide in the designer: 400 units here whatever the font measures.
    Write("H.HL2", SizeRecord(0, 2.0) + ObjectRecord(Obj{kTextObject, 10, 10, 50, 15, 0, 0,
                                                         "ABCDEFGH", "Arial", 9}));
    // At 254 pixels an inch one millimetre is 10 units, the scale of the page.
    canvas.font.pixelsPerInch = 254;  // the PDF canvas of this page
    DrawDefinition(Page(), DefinitionKind::Header, "H", 0, 0, false, canvas, last);
    const auto glyphs = canvas.Glyphs();
    ASSERT_EQ(glyphs.size(), 8u);
    // From the first glyph to the end of the last one, whose own width is counted as half its font
    // height. The tolerance is 24 units over the eight glyphs.
    const int width = glyphs.back().x + std::abs(glyphs.back().font.height) / 2 - glyphs[0].x;
    EXPECT_NEAR(width, 400, 8 * 3);  // within the step of one whole point
}

// What a job names and does not find is told once a job, naming it and where it was looked for;
// the page draws all the same.
TEST_F(DrawDefinitionTest, MissingDefinitionsAndPicturesAreToldOnceAJob) {
    class Messages : public Notifier {
      public:
        void Show(Kind, const std::string&) override { ++boxes; }
        Answer Ask(const std::string&, bool) override { return Answer::Yes; }
        void Warn(const std::string& text) override { warnings.push_back(text); }
        std::vector<std::string> warnings;
        int boxes = 0;
    } messages;
    // Gives three outcomes by file name: no picture for broken.jpg, a picture with a metafile for
    // .emf, and a plain one otherwise.
    class SomePictures : public PictureLoader {
      public:
        PicturePtr Load(const std::string& path) override {
            if (path.ends_with("broken.jpg")) return nullptr;
            auto p = std::make_shared<Picture>(Picture{2, 2, {0, 0, 0, 0}});
            if (path.ends_with(".emf")) p->vector = metafile;
            return p;
        }
        std::shared_ptr<VectorPicture> metafile;
    } pictures;
    class Partly : public VectorPicture {
      public:
        double WidthMm() const override { return 1; }
        double HeightMm() const override { return 1; }
        void Play(Canvas&, const Rect&) const override {}
        const std::vector<std::string>& Skipped() const override { return skipped; }
        std::vector<std::string> skipped{"EMR_MASKBLT", "EMR_PLGBLT"};
    };
    pictures.metafile = std::make_shared<Partly>();
    // Both files must exist so that the lookup passes and the loader is asked; their content does
    // not matter to this loader.
    Write("broken.jpg", "x");
    Write("logo.emf", "x");
    Write("Hlavi\xC4\x8Dka.HL2",
          SizeRecord(0, 2) +
              ObjectRecord(Obj{kPictureObject, 1, 1, 0, 0, 0, 0, "C:\\Loga\\firma.jpg"}) +
              ObjectRecord(Obj{kPictureObject, 1, 1, 0, 0, 0, 0, dir + "broken.jpg"}) +
              ObjectRecord(Obj{kPictureObject, 1, 1, 0, 0, 0, 0, dir + "logo.emf"}) +
              ObjectRecord(Obj{kRectangleObject, 0, 0, 50, 30}));
    // A directory under the definition's file name is found but cannot be read, which has to give
    // another message than a missing file.
    std::filesystem::create_directories(dir + "Adresar.PA2");
    DefinitionCache cache;
    OutputPage page = Page();
    page.pictures = &pictures;
    page.notifier = &messages;
    page.definitions = &cache;
    // Three pages share one cache and one notifier, as in a single job. The header returns its
    // height of 2 each time in spite of its faulty pictures, and its rectangle is drawn on each
    // page, 3 in all.
    for (int pageOfJob = 0; pageOfJob < 3; ++pageOfJob) {
        EXPECT_EQ(
            DrawDefinition(page, DefinitionKind::Header, "Hlavi\xE8ka", 0, 0, false, canvas, last),
            2);
        EXPECT_EQ(
            DrawDefinition(page, DefinitionKind::Footer, "Pati\xE8ka", 0, 0, false, canvas, last),
            0);
        DrawDefinition(page, DefinitionKind::Footer, "Adresar", 0, 0, false, canvas, last);
        DrawDefinition(page, DefinitionKind::Banner, "a/b", 0, 0, false, canvas, last);
    }
    EXPECT_EQ(canvas.Of(Op::Rectangle).size(), 3u);
    EXPECT_EQ(messages.boxes, 0);
    // Each fault appears once, in the order of the first page: the header's pictures in record
    // order, then the footers and the banner. Names passed in code page 1250 are told in UTF-8, so
    // \xE8 becomes \xC4\x8D.
    EXPECT_EQ(messages.warnings,
              (std::vector<std::string>{
                  "picture C:\\Loga\\firma.jpg of header 'Hlavi\xC4\x8Dka' not found: looked for "
                  "C:\\Loga\\firma.jpg, /Loga/firma.jpg and " +
                      dir + "firma.jpg",
                  "picture " + dir + "broken.jpg of header 'Hlavi\xC4\x8Dka' cannot be read",
                  "picture " + dir +
                      "logo.emf of header 'Hlavi\xC4\x8Dka': records not drawn: "
                      "EMR_MASKBLT and EMR_PLGBLT",
                  "footer 'Pati\xC4\x8Dka' not found: looked for " + dir +
                      "Pati\xC4\x8Dka.PAT and " + dir + "Pati\xC4\x8Dka.PA2",
                  "footer 'Adresar' cannot be read: " + dir + "Adresar.PA2",
                  "banner 'a/b' not found: the name is no file name of " + dir,
              }));
}

TEST_F(DrawDefinitionTest, AbsurdSizesAreClampedToThePage) {
    Write("H.HL2", SizeRecord(1e30, 1e30) + ObjectRecord(Obj{kLineObject, -1e30, 1e30, 1e9, -5}));
    Write("G.GP2", SizeRecord(-4, -3));
    // The height stops at that of the page, 2970 units or 29.7 cm. Coordinates are bounded one by
    // one: 1e9 mm would be 1e10 units and stops at kUnitLimit, while -5 mm is in range and stays
    // -50.
    const double h = DrawDefinition(Page(), DefinitionKind::Header, "H", 0, 0, false, canvas, last);
    EXPECT_DOUBLE_EQ(h, 29.7);
    EXPECT_EQ(last, (Rect{0, 0, 2100, 2970}));
    const auto lines = canvas.Of(Op::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].args, std::vector<int>({-kUnitLimit, kUnitLimit, kUnitLimit, -50}));
    // Negative sizes count as 0, which leaves an empty rectangle at the given point.
    EXPECT_EQ(
        DrawDefinition(Page(), DefinitionKind::GraphicElement, "G", 100, 100, false, canvas, last),
        0);
    EXPECT_EQ(last, (Rect{100, 100, 100, 100}));
}

// Any bytes under a definition's name load and draw: random files, and valid files with bytes
// changed, cut short or repeated.
TEST_F(DrawDefinitionTest, FuzzedFilesLoadAndDraw) {
    Write("pic.jpg", "not really");
    class OnePicture : public PictureLoader {
      public:
        PicturePtr Load(const std::string& path) override {
            if (path.ends_with(".jpg")) return picture;
            return nullptr;
        }
        PicturePtr picture = std::make_shared<Picture>(Picture{2, 2, {0, 0, 0, 0}});
    } pictures;
    OutputPage page = Page();
    page.pictures = &pictures;

    // One size record and one object of each type from 1 to 6: a valid file for the loop below to
    // damage.
    std::string seed = SizeRecord(5, 3);
    for (std::uint8_t type = 1; type <= 6; ++type)
        seed += ObjectRecord(Obj{type, 10, 10, 60, 40, 0x808080, 2,
                                 type == kPictureObject ? dir + "pic.jpg"
                                                        : "www.x.cz a\xAE"
                                                          "b\x02",
                                 "Arial", 12, 15, 100, 20, 10});

    // The seed is fixed, so a failing round comes back when the same build runs again.
    std::mt19937 rng(20240611);
    const DefinitionKind kinds[] = {DefinitionKind::Header, DefinitionKind::Footer,
                                    DefinitionKind::GraphicElement, DefinitionKind::Banner};
    const char* extensions[] = {".HL2", ".PA2", ".GP2", ".BAN"};
    // The damage goes by i % 3 and the kind by i % 4, so every 12 rounds give each kind all three:
    // random bytes, which may be none at all, 1 to 40 changed bytes, and a front part joined to a
    // tail that may skip or repeat records.
    for (int i = 0; i < 3000; ++i) {
        std::string bytes;
        switch (i % 3) {
            case 0: {
                bytes.resize(rng() % 1500);
                for (char& b : bytes) b = static_cast<char>(rng());
                break;
            }
            case 1: {
                bytes = seed;
                const int flips = 1 + static_cast<int>(rng() % 40);
                for (int f = 0; f < flips; ++f)
                    bytes[rng() % bytes.size()] = static_cast<char>(rng());
                break;
            }
            default:
                bytes = seed.substr(0, rng() % seed.size()) + seed.substr(rng() % seed.size());
                break;
        }
        const int k = i % 4;
        Write(std::string("F") + extensions[k], bytes);
        // In some rounds the older file is there too and is the one read first. Banners, k of 3,
        // have no older format.
        if (k < 3 && i % 7 == 0)
            Write(std::string("F") + (k == 0 ? ".HLA" : k == 1 ? ".PAT" : ".GPR"), bytes);

        RecordingCanvas c;
        c.font.pixelsPerInch = 254;
        page.pdf = i % 2 == 0;
        const Font font = c.font;
        const double h = DrawDefinition(page, kinds[k], "F", static_cast<std::uint16_t>(rng()),
                                        static_cast<std::uint16_t>(rng()), i % 5 == 0, c, last);
        ASSERT_GE(h, 0);
        ASSERT_LE(h, 29.7);
        ASSERT_EQ(c.font, font);
        // Twice the limit, because the place of the definition, up to 65535 here, is added to
        // coordinates that may already stand at kUnitLimit.
        for (const auto& call : c.calls)
            for (int v : call.args) ASSERT_LE(std::abs(v), 2 * kUnitLimit);

        // The same bytes go through the designer as well. Nothing is compared here: loading and
        // drawing only have to come to an end. The centring width of 630 is 210 mm at 3 units.
        GraphicDefinition designer;
        designer.kind = kinds[k];
        designer.programDir = dir;
        designer.DesignMode = true;
        designer.UnitsPerMm = 3;
        designer.LoadDefinition("F");
        RecordingCanvas screen;
        DrawTarget t;
        t.designMode = true;
        t.centringWidth = 630;
        t.pictures = &pictures;
        for (auto& obj : designer.objects) DrawObject(t, screen, *obj, i % 11 == 0);
        // An older file left behind would be read in place of the new one in later rounds of its
        // kind, and their bytes would go untested.
        RemoveFile(dir + "F.HLA");
        RemoveFile(dir + "F.PAT");
        RemoveFile(dir + "F.GPR");
    }
}

}  // namespace
}  // namespace tisk::test

namespace tisk::test {
namespace {

// A canvas that keeps one group a key, as a device that stores groups does: a key seen before
// is placed, and the caller draws nothing.
class GroupingCanvas : public RecordingCanvas {
  public:
    // Records every key asked for, kept or not. True means the group is already stored, and the
    // caller must then neither draw nor call EndGroup.
    bool BeginGroup(std::string_view key) override {
        keys.emplace_back(key);
        const bool kept = std::find(kept_.begin(), kept_.end(), key) != kept_.end();
        if (!kept) open_ = std::string(key);
        return kept;
    }
    // A group counts as kept only from here on. There is one open key, so groups cannot be nested.
    void EndGroup() override {
        kept_.push_back(open_);
        ++ended;
    }
    std::vector<std::string> keys;
    int ended = 0;

  private:
    std::vector<std::string> kept_;
    std::string open_;
};

class DefinitionGroupTest : public DefinitionPageTest {
  protected:
    Rect last;
};

// The same definition at the same place in the same state is one group, drawn once; anything
// that changes what it draws makes another.
TEST_F(DefinitionGroupTest, EachDifferentDrawingIsAGroupOfItsOwn) {
    Write("G.GP2", SizeRecord(5, 3) + ObjectRecord(Obj{kRectangleObject, 0, 0, 50, 30}) +
                       ObjectRecord(Obj{kTextObject, 0, 0, 40, 8, 0, 1, "Raz\xEDtko"}));
    GroupingCanvas canvas;
    const OutputPage page = Page();
    struct Row {
        const char* name;
        int x, y;
        Color penColor;
        int escapement;
        bool newGroup;
    };
    const Row rows[] = {
        {"first", 1000, 800, kBlack, 0, true},
        {"again", 1000, 800, kBlack, 0, false},
        {"moved", 1200, 800, kBlack, 0, true},
        // Each object sets its own pen: the pen the canvas had makes no other drawing.
        {"another pen", 1000, 800, Hex(0xFF0000), 0, false},
        // Text objects keep the canvas font's turn.
        {"a turned font", 1000, 800, kBlack, 900, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        canvas.calls.clear();
        canvas.pen.color = row.penColor;
        canvas.font.escapement = row.escapement;
        // EndGroup belongs to a newly drawn group alone, so the count may rise by 1 for a new key
        // and must stand still for a kept one. Height and rectangle are due in both cases.
        const int ended = canvas.ended;
        EXPECT_DOUBLE_EQ(DrawDefinition(page, DefinitionKind::GraphicElement, "G", row.x, row.y,
                                        true, canvas, last),
                         RoundToReal48(3.0));
        // What a kept group draws is placed by the device: the caller draws nothing of it.
        EXPECT_EQ(canvas.calls.empty(), !row.newGroup);
        EXPECT_EQ(canvas.ended - ended, row.newGroup ? 1 : 0);
        EXPECT_EQ(last, (Rect{row.x, row.y, row.x + 500, row.y + 300}));
    }
    // Five drawings asked for five groups, the kept ones included. The second and fourth share the
    // key of the first; a new place or a turned font changes it.
    ASSERT_EQ(canvas.keys.size(), 5u);
    EXPECT_EQ(canvas.keys[0], canvas.keys[1]);
    EXPECT_NE(canvas.keys[0], canvas.keys[2]);
    EXPECT_EQ(canvas.keys[0], canvas.keys[3]);
    EXPECT_NE(canvas.keys[0], canvas.keys[4]);
    // A definition without a file is no group.
    EXPECT_EQ(DrawDefinition(page, DefinitionKind::Header, "chybi", 0, 0, false, canvas, last), 0);
    EXPECT_EQ(canvas.keys.size(), 5u);
}

// With a cache a definition file is read at its first drawing only: a file changed or removed
// later does not change what the job draws, and a new cache reads it again.
TEST_F(DefinitionGroupTest, TheCacheReadsEachFileOnce) {
    Write("H.HL2", SizeRecord(0, 2.0) + ObjectRecord(Obj{kRectangleObject, 0, 0, 50, 30}));
    DefinitionCache cache;
    OutputPage page = Page();
    page.definitions = &cache;
    RecordingCanvas first, second, fresh;
    EXPECT_DOUBLE_EQ(DrawDefinition(page, DefinitionKind::Header, "H", 0, 0, false, first, last),
                     RoundToReal48(2.0));
    // The new content differs in height and in object type, so a second reading of the file could
    // not pass unnoticed.
    Write("H.HL2", SizeRecord(0, 1.0) + ObjectRecord(Obj{kLineObject, 0, 0, 50, 0}));
    EXPECT_DOUBLE_EQ(DrawDefinition(page, DefinitionKind::Header, "H", 0, 0, false, second, last),
                     RoundToReal48(2.0));
    EXPECT_EQ(second.Of(Op::Rectangle).size(), 1u);
    EXPECT_TRUE(second.Of(Op::Line).empty());
    // The objects the cache holds are not moved by drawing them.
    EXPECT_EQ(first.Of(Op::Rectangle)[0].args, second.Of(Op::Rectangle)[0].args);
    // A missing file is remembered as missing.
    EXPECT_EQ(DrawDefinition(page, DefinitionKind::Footer, "P", 0, 0, false, second, last), 0);
    // The file now exists, but this cache has already noted it as missing, so the result stays 0.
    Write("P.PA2", SizeRecord(0, 1.0) + ObjectRecord(Obj{kLineObject, 0, 0, 50, 0}));
    EXPECT_EQ(DrawDefinition(page, DefinitionKind::Footer, "P", 0, 0, false, second, last), 0);

    // An empty cache has to go to the disk, where H.HL2 now holds the line and the height of 1.0.
    DefinitionCache next;
    page.definitions = &next;
    EXPECT_DOUBLE_EQ(DrawDefinition(page, DefinitionKind::Header, "H", 0, 0, false, fresh, last),
                     RoundToReal48(1.0));
    EXPECT_EQ(fresh.Of(Op::Line).size(), 1u);
}

}  // namespace
}  // namespace tisk::test
