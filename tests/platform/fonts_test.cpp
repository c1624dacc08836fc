#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <string>

#include "platform/qt_canvas.h"
#include "qt_app.h"

namespace tisk {
namespace {

class FontsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureQtApp(); }
};

struct Row {
    const char* face;  // code page 1250
    const char* family;
    bool bold;
};

// The faces that font sets, definitions and drawing rules name.
constexpr Row kRows[] = {
    {"Arial", "Liberation Sans", false},
    {"arial", "Liberation Sans", false},
    {"Times New Roman", "Liberation Serif", false},
    {"Courier New", "Liberation Mono", false},
    {"Verdana", "DejaVu Sans", false},
    {"Tahoma", "Roboto Condensed", false},
    {"MS Sans Serif", "DejaVu Sans", false},
    {"Molit Font - Alfa", "DejaVu Sans", false},
    {"Molit Font - Sigma", "DejaVu Sans Condensed", false},
    {"Molit Font - Omega", "Carlito", false},
    {"SwitzerlandInserat", "Roboto", true},
    {"News Gothic CnCE", "DejaVu Sans", false},
    // Faces that neither the system nor the configuration provides: fontconfig's own choice.
    {"Nezn\xE1m\xE9 p\xEDsmo", "DejaVu Sans", false},  // Neznámé písmo
    {"", "DejaVu Sans", false},
    {"Sans Serif", "DejaVu Sans", false},
    {"DejaVu Serif", "DejaVu Serif", false},  // installed: taken as it is
};

TEST_F(FontsTest, EachFaceResolvesToAnInstalledFamily) {
    const QStringList installed = QFontDatabase::families();
    for (const Row& row : kRows) {
        const FontFace face = ResolveFace(row.face);
        EXPECT_EQ(face.family, row.family) << row.face;
        EXPECT_EQ(face.bold, row.bold) << row.face;
        EXPECT_TRUE(installed.contains(QString::fromStdString(face.family))) << row.face;
        EXPECT_EQ(ResolveFamily(row.face), face.family);
    }
}

// Every accented letter of the Czech and Slovak alphabets draws in every substitute, and draws
// differently from its base letter, so the accent is there and no missing-glyph box stands in.
TEST_F(FontsTest, CzechLettersRenderInEverySubstitute) {
    const std::string accented =
        "\xE1\xE8\xEF\xE9\xEC\xED\xF2\xF3\xF8\x9A\x9D\xFA\xF9\xFD\x9E\xE4\xE5\xBE\xF4\xE0"
        "\xC1\xC8\xCF\xC9\xCC\xCD\xD2\xD3\xD8\x8A\x8D\xDA\xD9\xDD\x8E\xC4\xC5\xBC\xD4\xC0";
    const std::string plain =
        "acdeeinorstuuyzallor"
        "ACDEEINORSTUUYZALLOR";
    auto draw = [](const char* face, char ch) {
        QImage image(60, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        {
            QtCanvas canvas(&painter, 96);
            canvas.font.name = face;
            canvas.font.height = -36;
            canvas.brush.style = BrushStyle::Clear;
            canvas.TextOut(10, 5, std::string(1, ch));
        }
        painter.end();
        return image;
    };
    for (const Row& row : kRows) {
        const QImage box = draw(row.face, '\x01');  // a control code: the face's missing glyph
        for (std::size_t i = 0; i < accented.size(); ++i) {
            const QImage letter = draw(row.face, accented[i]);
            EXPECT_NE(letter, draw(row.face, plain[i])) << row.face << " " << i;
            EXPECT_NE(letter, box) << row.face << " " << i;
            QImage white(60, 60, QImage::Format_RGB32);
            white.fill(Qt::white);
            EXPECT_NE(letter, white) << row.face << " " << i;
        }
    }
}

// Widths stay those of the faces stood in for: Liberation keeps Arial's advances (in 2048ths
// of the em: "W" 1933, "i" 455, "0" 1139), Tahoma's stand-in is narrower than Verdana's, and
// Arial Narrow's than Arial's.
TEST_F(FontsTest, SubstitutesKeepTheWidthsOfTheirFaces) {
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    QtCanvas canvas(&painter, 2048);
    canvas.font.name = "Arial";
    canvas.font.height = -2048;
    EXPECT_EQ(canvas.TextWidth("W"), 1933);
    EXPECT_EQ(canvas.TextWidth("i"), 455);
    EXPECT_EQ(canvas.TextWidth("0"), 1139);
    canvas.font.name = "Verdana";
    const int verdana = canvas.TextWidth("Tiskov\xE9 p\xEDsmo");
    canvas.font.name = "Tahoma";
    const int tahoma = canvas.TextWidth("Tiskov\xE9 p\xEDsmo");
    EXPECT_LT(tahoma, verdana);
    EXPECT_GT(tahoma, verdana * 8 / 10);
    canvas.font.name = "Arial Narrow";
    const int condensed = canvas.TextWidth("Tiskov\xE9 p\xEDsmo");
    canvas.font.name = "Arial";
    EXPECT_LT(condensed, canvas.TextWidth("Tiskov\xE9 p\xEDsmo") * 9 / 10);
}

TEST_F(FontsTest, RegisteredFilesResolveByTheirFamily) {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    const int id = RegisterFontFile(dejavu);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).contains("DejaVu Serif"));
    EXPECT_EQ(ResolveFamily("DejaVu Serif"), "DejaVu Serif");
    UnregisterFontFile(id);
    EXPECT_EQ(RegisterFontFile("/nonexistent/M-SIGMA.TTF"), -1);
    UnregisterFontFile(-1);
}

}  // namespace
}  // namespace tisk
