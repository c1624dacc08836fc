/*
 * Checks how definitions travel between memory and their files: saving, loading, older formats,
 * name and picture lookup, failed writes and option file conversion, then alignment marks and unit
 * rounding. The file cases put bytes under dir, load them through a definition from Make and
 * compare its fields, or save and compare what is on disk. Names and texts in memory are in code
 * page 1250 while file names on disk are UTF-8, so one name appears here as two different runs of
 * bytes.
 */
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "canvas/canvas.h"
#include "core/files.h"
#include "definition_files.h"
#include "definitions/definition.h"
#include "definitions/option_file.h"

namespace tisk::test {
namespace {

class DefinitionFileTest : public TempDirTest {
  protected:
    // Kind, directory and scale must be set before a load: they decide the extension, the folder
    // and the units a millimetre takes. At the default scale a stored 20 mm comes back as 200.
    GraphicDefinition Make(DefinitionKind kind, double unitsPerMm = 10) {
        GraphicDefinition d;
        d.kind = kind;
        d.programDir = dir;
        d.UnitsPerMm = unitsPerMm;
        return d;
    }
};

TEST_F(DefinitionFileTest, SaveAndLoadKeepCoordinatesWithinOneUnit) {
    Write("logo.bmp", "x");
    const double scale = 600 / 25.4;  // a 600 dpi printer
    GraphicDefinition d = Make(DefinitionKind::GraphicElement, scale);
    d.DefinitionName = "Raz\xEDtko";
    d.DefinitionWidth = 6.5;
    d.DefinitionHeight = 2.5;
    d.Modified = true;
    auto line = std::make_unique<TPaintObj>();
    *line = TPaintObj{101, 203, 1777, 49, 0x0000FF, 3, kLineObject};
    auto text = std::make_unique<TPaintObj>();
    *text = TPaintObj{-7,
                      13,
                      501,
                      88,
                      kWindowTextColor,
                      0,
                      kTextObject,
                      "Dodac\xED list\x02",
                      "Times New Roman",
                      238,
                      14,
                      kBold | kItalic};
    auto pic = std::make_unique<TPaintObj>();
    pic->ObjType = kPictureObject;
    pic->X1 = 40;
    pic->Y1 = 60;
    pic->Text = dir + "logo.bmp";
    pic->ScalePercent = 250;
    // At about 23.62 units a millimetre, 333 units are 14.1 mm and 130 units are 5.503 mm. The
    // file keeps native sizes in whole millimetres, so they come back as 14 mm and 6 mm, which is
    // 331 and 142 units.
    pic->NativeWidth = 333;   // 14.1 mm
    pic->NativeHeight = 130;  // 5.50 mm
    d.objects.push_back(std::move(line));
    d.objects.push_back(std::move(text));
    d.objects.push_back(std::move(pic));
    ASSERT_TRUE(d.SaveDefinition());
    EXPECT_FALSE(d.Modified);
    // Four records of 279 bytes, 1116 in all: the size record and one for each of the three
    // objects.
    EXPECT_EQ(ReadFileBytes(dir + "Raz\xC3\xADtko.GP2")->size(), 4u * 279);

    GraphicDefinition back = Make(DefinitionKind::GraphicElement, scale);
    ASSERT_TRUE(back.LoadDefinition("Raz\xEDtko"));
    EXPECT_DOUBLE_EQ(back.DefinitionWidth, 6.5);
    EXPECT_DOUBLE_EQ(back.DefinitionHeight, 2.5);
    ASSERT_EQ(back.objects.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const TPaintObj& a = *d.objects[i];
        const TPaintObj& b = *back.objects[i];
        // The file holds coordinates in millimetres, so rounding on the way there and back may
        // cost one unit, and no more is allowed.
        EXPECT_NEAR(b.X1, a.X1, 1);
        EXPECT_NEAR(b.Y1, a.Y1, 1);
        EXPECT_NEAR(b.X2, a.X2, 1);
        EXPECT_NEAR(b.Y2, a.Y2, 1);
        EXPECT_EQ(b.ObjType, a.ObjType);
        EXPECT_EQ(b.Colour, a.Colour);
        EXPECT_EQ(b.Text, a.Text);
    }
    const TPaintObj& t = *back.objects[1];
    EXPECT_EQ(t.FontName, "Times New Roman");
    EXPECT_EQ(t.Charset, 238);
    EXPECT_EQ(t.FontSize, 14);
    EXPECT_EQ(t.FontStyle, kBold | kItalic);
    EXPECT_EQ(back.objects[0]->PenWidth, 3);
    const TPaintObj& p = *back.objects[2];
    EXPECT_EQ(p.ScalePercent, 250);
    EXPECT_EQ(p.NativeWidth, back.MmToUnits(14));
    EXPECT_EQ(p.NativeHeight, back.MmToUnits(6));
}

// Two files under one name differ in height and object, which shows the one that was read: 3.0 and
// a line come from .HLA, while .HL2 would give 1.0 and a rectangle.
TEST_F(DefinitionFileTest, OlderHeaderIsReadFirstAndRemovedByTheNextSave) {
    Obj oldLine{kLineObject, 10, 20, 30, 40, 0xFF, 2};
    Write("Hlavi\xC4\x8Dka.HLA", OldSizeRecord(0, 3.0) + OldObjectRecord(oldLine));
    Obj newRect{kRectangleObject, 1, 1, 2, 2};
    Write("Hlavi\xC4\x8Dka.HL2", SizeRecord(0, 1.0) + ObjectRecord(newRect));

    GraphicDefinition d = Make(DefinitionKind::Header);
    ASSERT_TRUE(d.LoadDefinition("Hlavi\xE8ka"));
    EXPECT_DOUBLE_EQ(d.DefinitionHeight, 3.0);
    ASSERT_EQ(d.objects.size(), 1u);
    const TPaintObj& o = *d.objects[0];
    EXPECT_EQ(o.ObjType, kLineObject);
    EXPECT_EQ(std::vector<int>({o.X1, o.Y1, o.X2, o.Y2}), std::vector<int>({100, 200, 300, 400}));
    EXPECT_EQ(o.Colour, 0xFF);
    EXPECT_EQ(o.PenWidth, 2);

    // Saving writes .HL2 and deletes .HLA. If the older file stayed, the next load would take it
    // again and hide what was just saved.
    ASSERT_TRUE(d.SaveDefinition());
    EXPECT_FALSE(FileExists(dir + "Hlavi\xC4\x8Dka.HLA"));
    GraphicDefinition back = Make(DefinitionKind::Header);
    ASSERT_TRUE(back.LoadDefinition("Hlavi\xE8ka"));
    ASSERT_EQ(back.objects.size(), 1u);
    EXPECT_EQ(back.objects[0]->ObjType, kLineObject);
    EXPECT_EQ(back.objects[0]->X2, 300);
}

// A banner has no older format, so its OldDefinitionPath is empty. The .GPR file of the same name
// belongs to a graphic element: it must neither stand in for a missing .BAN file nor go when the
// banner is saved.
TEST_F(DefinitionFileTest, BannerNeverReadsOrDeletesAGraphicElementsOlderFile) {
    const std::string gpr = OldSizeRecord(5, 3) + OldObjectRecord(Obj{kLineObject, 1, 1, 2, 2});
    Write("Akce.GPR", gpr);
    GraphicDefinition d = Make(DefinitionKind::Banner);
    EXPECT_FALSE(d.LoadDefinition("Akce"));
    EXPECT_TRUE(d.objects.empty());
    EXPECT_EQ(d.OldDefinitionPath(), "");

    Write("Akce.BAN", SizeRecord(0, 4.0));
    ASSERT_TRUE(d.LoadDefinition("Akce"));
    EXPECT_DOUBLE_EQ(d.DefinitionHeight, 4.0);
    ASSERT_TRUE(d.SaveDefinition());
    EXPECT_EQ(ReadFileBytes(dir + "Akce.GPR"), gpr);
}

TEST_F(DefinitionFileTest, SizesDefaultByKind) {
    struct Row {
        DefinitionKind kind;
        const char* ext;
        double height, width;
    };
    const Row rows[] = {{DefinitionKind::Header, ".HL2", 2.0, 0},
                        {DefinitionKind::Footer, ".PA2", 1.8, 0},
                        {DefinitionKind::GraphicElement, ".GP2", 3.0, 5.0},
                        {DefinitionKind::Banner, ".BAN", 2.5, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ext);
        GraphicDefinition d = Make(row.kind);
        // No file means false, yet the default sizes of the kind are set. A file that is there
        // gives true even with nothing in it, so the result tells only whether one was found.
        EXPECT_FALSE(d.LoadDefinition("Nic"));
        EXPECT_DOUBLE_EQ(d.DefinitionHeight, row.height);
        EXPECT_DOUBLE_EQ(d.DefinitionWidth, row.width);
        // A zero-size record, and a file of no bytes at all, load with the same defaults.
        Write(std::string("Nula") + row.ext, SizeRecord(0, 0));
        EXPECT_TRUE(d.LoadDefinition("Nula"));
        EXPECT_DOUBLE_EQ(d.DefinitionHeight, row.height);
        EXPECT_DOUBLE_EQ(d.DefinitionWidth, row.width);
        Write(std::string("Prazdna") + row.ext, "");
        EXPECT_TRUE(d.LoadDefinition("Prazdna"));
        EXPECT_DOUBLE_EQ(d.DefinitionHeight, row.height);
    }
}

TEST_F(DefinitionFileTest, TrailingPartialRecordIsIgnored) {
    // The tail of 278 bytes is one short of a record, the longest that is still partial. Taken for
    // a record, it would show up as a second object.
    Write("Kus.PA2", SizeRecord(0, 1.5) + ObjectRecord(Obj{kEllipseObject, 1, 2, 3, 4}) +
                         std::string(278, '\x07'));
    GraphicDefinition d = Make(DefinitionKind::Footer);
    ASSERT_TRUE(d.LoadDefinition("Kus"));
    ASSERT_EQ(d.objects.size(), 1u);
    EXPECT_EQ(d.objects[0]->ObjType, kEllipseObject);
}

TEST_F(DefinitionFileTest, NamesAreCutAndMatchedAsWindowsMatchesThem) {
    GraphicDefinition d = Make(DefinitionKind::Header);
    const std::string name35(35, 'N');
    // The result is not looked at because no such file exists. The name and the path are set all
    // the same, from the first 30 of the 35 characters.
    d.LoadDefinition(name35);
    EXPECT_EQ(d.DefinitionName, std::string(30, 'N'));
    EXPECT_EQ(d.DefinitionPath(), dir + std::string(30, 'N') + ".HL2");

    // Letter case is ignored in the name and in the extension. The width of 4, not the default 5,
    // proves that this file was read.
    Write("logo firmy.gp2", SizeRecord(4, 2));
    GraphicDefinition e = Make(DefinitionKind::GraphicElement);
    ASSERT_TRUE(e.LoadDefinition("LOGO FIRMY"));
    EXPECT_DOUBLE_EQ(e.DefinitionWidth, 4);

    // An empty name, a parent directory or a slash gives an empty DefinitionPath, and both load
    // and save then return false. This keeps such a name from leading out of the program
    // directory.
    for (const char* bad : {"", "..", "a/b", "../Logo"}) {
        SCOPED_TRACE(bad);
        GraphicDefinition b = Make(DefinitionKind::GraphicElement);
        EXPECT_FALSE(b.LoadDefinition(bad));
        EXPECT_EQ(b.DefinitionPath(), "");
        EXPECT_FALSE(b.SaveDefinition());
    }
}

TEST_F(DefinitionFileTest, PictureOnAnotherDriveMovesToTheProgramsDrive) {
    Write("pic.jpg", "jpeg");
    // D takes the place of the first character of dir, so the path names no file as it stands and
    // the load has to find pic.jpg in dir by itself.
    const std::string onOtherDrive = "D" + dir.substr(1) + "pic.jpg";
    const std::string missing = dir + "gone.bmp";
    Write("Logo.GP2", SizeRecord(5, 3) +
                          ObjectRecord(Obj{kPictureObject, 1, 1, 0, 0, 0, 0, onOtherDrive}) +
                          ObjectRecord(Obj{kPictureObject, 1, 1, 0, 0, 0, 0, missing}) +
                          ObjectRecord(Obj{kLineObject, 1, 1, 5, 5}));

    std::vector<std::string> warnings;
    GraphicDefinition d = Make(DefinitionKind::GraphicElement);
    d.DesignMode = true;
    d.warn = [&](const std::string& m) { warnings.push_back(m); };
    ASSERT_TRUE(d.LoadDefinition("Logo"));
    ASSERT_EQ(d.objects.size(), 2u);
    EXPECT_EQ(d.objects[0]->Text, dir + "pic.jpg");
    EXPECT_EQ(d.objects[1]->ObjType, kLineObject);
    ASSERT_EQ(warnings.size(), 1u);
    // The literal is split after \xF8 because a hex escape takes in every hex digit that follows
    // it, and the letter a of the next part is one.
    EXPECT_EQ(warnings[0], "Obr\xE1zek \"" + missing +
                               "\" nebyl nalezen.\rProto mus\xED b\xFDt z definice vy\xF8"
                               "azen.");
    EXPECT_EQ(MissingPictureMessage("x", Edition::Classic),
              "Obr\xE1zek \"x\" nebyl nalezen.\rZ definice proto bude vy\xF8"
              "azen.");

    // Saving stores the changed path; output drawing drops the missing picture without a box.
    ASSERT_TRUE(d.SaveDefinition());
    GraphicDefinition out = Make(DefinitionKind::GraphicElement);
    out.warn = [&](const std::string& m) { warnings.push_back(m); };
    ASSERT_TRUE(out.LoadDefinition("Logo"));
    EXPECT_EQ(out.objects[0]->Text, dir + "pic.jpg");
    EXPECT_EQ(warnings.size(), 1u);
}

// A path written on Windows is found here: with its backslashes as separators and its drive
// letter as the root, else by its file name in the program directory in any letter case; the
// path found is the one saved.
TEST_F(DefinitionFileTest, WindowsPathsAreFoundByTheirNameBesideTheProgram) {
    Write("LOGO.JPG", "jpeg");
    std::filesystem::create_directories(dir + "Data");
    Write("Data/raz\xC3\xADtko.bmp", "bmp");
    // The stored bytes have \xED where the disk has \xC3\xAD, so this row needs the separators and
    // the drive letter changed and the name converted to UTF-8 as well.
    std::string windows = "C:" + dir + "Data/raz\xEDtko.bmp";  // code page 1250, as stored
    std::replace(windows.begin(), windows.end(), '/', '\\');
    struct Row {
        const char* name;
        std::string stored;
        std::string found;  // empty: not found
    };
    const Row rows[] = {
        {"by name, letter case ignored", "C:\\Data\\logo.jpg", dir + "LOGO.JPG"},
        {"a relative path by its name", "obrazky\\Logo.Jpg", dir + "LOGO.JPG"},
        {"the same folders on the root", windows, dir + "Data/raz\xEDtko.bmp"},
        {"as it stands", dir + "LOGO.JPG", dir + "LOGO.JPG"},
        {"nowhere", "C:\\Data\\gone.jpg", ""},
        {"no name at all", "C:\\Data\\", ""},
    };
    std::string records = SizeRecord(5, 3);
    for (const Row& r : rows)
        records += ObjectRecord(Obj{kPictureObject, 1, 1, 0, 0, 0, 0, r.stored});
    Write("Logo.GP2", records);
    GraphicDefinition d = Make(DefinitionKind::GraphicElement);
    ASSERT_TRUE(d.LoadDefinition("Logo"));
    std::vector<std::string> kept;
    for (const auto& o : d.objects) kept.push_back(o->Text);
    std::vector<std::string> expected;
    for (const Row& r : rows)
        if (!r.found.empty()) expected.push_back(r.found);
    EXPECT_EQ(kept, expected);
    // The places looked at, for the warning of output.
    ASSERT_EQ(d.missingPictures.size(), 2u);
    EXPECT_EQ(d.missingPictures[0].path, "C:\\Data\\gone.jpg");
    // Three places in this order: the path as stored, the same path with the drive letter as the
    // root, and the bare file name beside the program.
    EXPECT_EQ(d.missingPictures[0].lookedFor,
              (std::vector<std::string>{"C:\\Data\\gone.jpg", "/Data/gone.jpg", dir + "gone.jpg"}));

    ASSERT_TRUE(d.SaveDefinition());
    GraphicDefinition again = Make(DefinitionKind::GraphicElement);
    ASSERT_TRUE(again.LoadDefinition("Logo"));
    ASSERT_EQ(again.objects.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(again.objects[i]->Text, expected[i]);
    EXPECT_TRUE(again.missingPictures.empty());
}

TEST_F(DefinitionFileTest, DesignerLaysOutAfterTheSizeRecordAndAsksForANewElementsSize) {
    Write("Pecet.GP2", SizeRecord(4, 2) + ObjectRecord(Obj{kLineObject, 10, 10, 20, 20}));
    // The scale starts at 1 and updateLayout makes it 3. The stored 10 mm must then give 30; a
    // result of 10 would mean that the objects were converted before the layout ran.
    GraphicDefinition d = Make(DefinitionKind::GraphicElement, 1);
    d.DesignMode = true;
    int layouts = 0, asks = 0;
    d.updateLayout = [&] {
        ++layouts;
        d.UnitsPerMm = 3;  // the designer's scale applies to the objects that follow
    };
    d.askSize = [&] { ++asks; };
    ASSERT_TRUE(d.LoadDefinition("Pecet"));
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(asks, 0);
    EXPECT_EQ(d.objects[0]->X1, 30);

    // Only layouts goes back to 0, since asks has not counted yet. With no file the load returns
    // false, but the designer still gets one layout and one question for the size.
    layouts = 0;
    EXPECT_FALSE(d.LoadDefinition("Nova"));
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(asks, 1);
}

// Saving goes through a temporary file beside the target. A directory at that path blocks it, so
// the save fails before Stara.HL2 is touched.
TEST_F(DefinitionFileTest, SaveThatCannotWriteLeavesThePreviousFile) {
    const std::string before = SizeRecord(0, 2.0);
    Write("Stara.HL2", before);
    Write("Stara.HLA", OldSizeRecord(0, 2.0));
    // The temporary file cannot be made.
    std::filesystem::create_directory(TemporaryPathBeside(dir + "Stara.HL2"));
    GraphicDefinition d = Make(DefinitionKind::Header);
    ASSERT_TRUE(d.LoadDefinition("Stara"));
    d.Modified = true;
    // A failed save leaves Modified set, so the changes still count as unsaved. The .HLA file goes
    // only after a successful write: it is the one a load reads first, and deleting it early would
    // lose its content.
    EXPECT_FALSE(d.SaveDefinition());
    EXPECT_TRUE(d.Modified);
    EXPECT_EQ(ReadFileBytes(dir + "Stara.HL2"), before);
    EXPECT_TRUE(FileExists(dir + "Stara.HLA"));
}

TEST_F(DefinitionFileTest, OptionFileConversion) {
    // TISK-H.OPT does not exist, and the result is still a definition file: one size record with
    // the height passed in and no objects.
    ConvertOptionFile(dir + "TISK-H.OPT", dir + "Standardn\xC3\xAD hlavi\xC4\x8Dka.HL2", 2.4);
    const auto alone = ReadFileBytes(dir + "Standardn\xC3\xAD hlavi\xC4\x8Dka.HL2");
    ASSERT_TRUE(alone);
    EXPECT_EQ(*alone, SizeRecord(0, 2.4));

    const std::string records = ObjectRecord(Obj{kLineObject, 1, 2, 3, 4}) +
                                ObjectRecord(Obj{kTextObject, 5, 6, 7, 8, 0, 0, "Faktura"});
    // An option file is a run of object records with no size record. Conversion puts one in front,
    // keeps the whole records byte for byte, drops the 7 bytes left over and removes the option
    // file.
    Write("TISK-P.OPT", records + "partial");
    ConvertOptionFile(dir + "TISK-P.OPT", dir + "Pati\xC4\x8Dka.PA2", 1.8);
    EXPECT_FALSE(FileExists(dir + "TISK-P.OPT"));
    EXPECT_EQ(ReadFileBytes(dir + "Pati\xC4\x8Dka.PA2"), SizeRecord(0, 1.8) + records);
    GraphicDefinition d = Make(DefinitionKind::Footer);
    ASSERT_TRUE(d.LoadDefinition("Pati\xE8ka"));
    ASSERT_EQ(d.objects.size(), 2u);
    EXPECT_EQ(d.objects[1]->Text, "Faktura");
}

// Only the last character can be a mark: \x01 for right, \x02 for centre, otherwise the text is
// left aligned. VisibleText takes off that one character and leaves a mark inside the text where
// it is.
TEST(AlignmentMarks, FromTheLastCharacter) {
    using A = TextAlignment;
    struct Row {
        const char* name;
        const char* text;
        A alignment;
        const char* visible;
    };
    const Row rows[] = {{"empty", "", A::Left, ""},
                        {"right mark alone", "\x01", A::Right, ""},
                        {"centre mark alone", "\x02", A::Centre, ""},
                        {"right mark last", "Cena\x01", A::Right, "Cena"},
                        {"centre mark last", "Cena\x02", A::Centre, "Cena"},
                        {"a mark inside counts not", "Ce\x01na", A::Left, "Ce\x01na"},
                        {"no mark", "Cena", A::Left, "Cena"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(AlignmentOf(r.text), r.alignment);
        EXPECT_EQ(VisibleText(r.text), r.visible);
    }
}

// A half goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Values out of range stop at
// kUnitLimit on either side, and a scale of 0 gives 0 mm instead of a division by zero.
TEST(Units, RoundHalvesToEvenAndStayBounded) {
    GraphicDefinition d;
    d.UnitsPerMm = 0.5;
    EXPECT_EQ(d.MmToUnits(5), 2);     // 2.5
    EXPECT_EQ(d.MmToUnits(7), 4);     // 3.5
    EXPECT_EQ(d.CmToUnits(1.25), 6);  // 12.5 mm -> 12 mm -> 6
    EXPECT_EQ(d.MmToUnits(1e30), kUnitLimit);
    EXPECT_EQ(d.MmToUnits(-1e30), -kUnitLimit);
    EXPECT_DOUBLE_EQ(d.UnitsToMm(3), 6);
    d.UnitsPerMm = 0;
    EXPECT_EQ(d.UnitsToMm(3), 0);
}

}  // namespace
}  // namespace tisk::test
