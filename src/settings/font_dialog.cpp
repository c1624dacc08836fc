/*
 * Lets the user edit one font entry in a modal window and hands back only what was changed. Choose
 * builds a new window for each call, presets it with SetEntry, runs it and reads Entry after OK.
 * The window keeps the preset entry and a changed flag per property; Entry lays the flagged values
 * over the preset. A second flag, loading_, is raised while code moves the list selections, so
 * that their handlers do not take this for user input. Each user change ends in UpdateSample,
 * which draws the sample from Entry.
 */
#include "settings/font_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <optional>

#include "canvas/canvas.h"
#include "canvas/notifier.h"
#include "platform/qt_canvas.h"
#include "settings/screen_text.h"

namespace tisk {
namespace {

// SetEntry counts on exactly 16 of these: more items than that in the colour box mean that a
// custom colour stands at index 0.
struct StandardColor {
    Color color;
    const char* name;  // code page 1250
};

// The 16 standard colours of the system's colour grid, in its order.
constexpr StandardColor kColors[16] = {
    {Hex(0x000000),
     "\xC8"
     "ern\xE1"},
    {Hex(0x800000),
     "Tmav\xEC \xE8"
     "erven\xE1"},
    {Hex(0x008000), "Zelen\xE1"},
    {Hex(0x808000), "Olivov\xE1"},
    {Hex(0x000080), "Tmav\xEC modr\xE1"},
    {Hex(0x800080), "Fialov\xE1"},
    {Hex(0x008080), "Modrozelen\xE1"},
    {Hex(0x808080),
     "\x8A"
     "ed\xE1"},
    {Hex(0xC0C0C0),
     "St\xF8\xED"
     "brn\xE1"},
    {Hex(0xFF0000),
     "\xC8"
     "erven\xE1"},
    {Hex(0x00FF00), "Sv\xECtle zelen\xE1"},
    {Hex(0xFFFF00), "\x8Elut\xE1"},
    {Hex(0x0000FF), "Modr\xE1"},
    {Hex(0xFF00FF), "Purpurov\xE1"},
    {Hex(0x00FFFF), "Azurov\xE1"},
    {Hex(0xFFFFFF), "B\xEDl\xE1"},
};

// The styles a face offers here, by their bold and italic bits.
constexpr const char* kStyleNames[4] = {"norm\xE1ln\xED", "kurz\xEDva", "tu\xE8n\xE9",
                                        "tu\xE8n\xE1 kurz\xEDva"};
// Runs parallel to kStyleNames: the row in the style list indexes both arrays, so they must be
// reordered together.
constexpr std::uint8_t kStyleBits[4] = {0, kItalic, kBold, kBold | kItalic};

// Underline and strike-out are masked off first, so a bold underlined entry still finds the bold
// row.
int StyleRow(std::uint8_t style) {
    const std::uint8_t bits = style & (kBold | kItalic);
    for (int row = 0; row < 4; ++row)
        if (kStyleBits[row] == bits) return row;
    return 0;
}

// The grey frame keeps white visible on a white list. With a one-pixel pen drawRect covers one
// pixel more than its width and height, so 23 by 11 frames the whole 24 by 12 pixmap.
QIcon Swatch(Color color) {
    QPixmap pixmap(24, 12);
    pixmap.fill(ToQColor(color));
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 23, 11);
    return QIcon(pixmap);
}

// The '&' in the text marks the shortcut letter, and the buddy is the widget that gets the focus
// when it is pressed. The parent owns the label.
QLabel* Caption(const char* cp1250, QWidget* buddy, QWidget* parent, int x, int y) {
    auto* label = new QLabel(FromCp1250(cp1250), parent);
    label->setBuddy(buddy);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// Holds references only, so the catalog and the notifier must outlive this object.
class SystemFontDialog : public FontDialog {
  public:
    SystemFontDialog(FontCatalog& catalog, Notifier& notifier)
        : catalog_(catalog), notifier_(notifier) {}

    bool Choose(QWidget* parent, FontEntry& entry) override {
        // The catalog is asked once: the fonts do not change while the program runs.
        if (!families_) families_ = catalog_.Families();
        // The window takes its own copy of the families, so the cached list stays intact for the
        // next call.
        FontChoiceDialog dialog(*families_, notifier_, parent);
        dialog.SetEntry(entry);
        // Leaving here on cancel or close keeps the caller's entry untouched.
        if (dialog.exec() != QDialog::Accepted) return false;
        entry = dialog.Entry();
        return true;
    }

  private:
    FontCatalog& catalog_;
    Notifier& notifier_;
    std::optional<std::vector<FontFamily>> families_;
};

}  // namespace

std::unique_ptr<FontDialog> MakeFontDialog(FontCatalog& catalog, Notifier& notifier) {
    return std::make_unique<SystemFontDialog>(catalog, notifier);
}

FontChoiceDialog::FontChoiceDialog(std::vector<FontFamily> families, Notifier& notifier,
                                   QWidget* parent)
    : QDialog(parent), families_(std::move(families)), notifier_(notifier) {
    setObjectName("FontDialog1");
    setWindowTitle(FromCp1250("P\xEDsmo"));
    // CustomizeWindowHint turns off the default title bar, so just the title, system menu and
    // close button named here are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(ScreenFont("MS Sans Serif", 13));
    setFixedSize(480, 304);

    faceEdit_ = new QLineEdit(this);
    faceEdit_->setObjectName("FaceEdit");
    faceEdit_->setGeometry(10, 26, 176, 22);
    faceList_ = new QListWidget(this);
    faceList_->setObjectName("FaceList");
    faceList_->setGeometry(10, 50, 176, 116);
    // Rows must stay in the order of families_, because FaceIndex results serve both as list rows
    // and as indexes into that vector. Sorting the list widget would break this.
    for (const FontFamily& f : families_) faceList_->addItem(FromCp1250(f.name));
    Caption("&P\xEDsmo:", faceEdit_, this, 10, 8);

    styleList_ = new QListWidget(this);
    styleList_->setObjectName("StyleList");
    styleList_->setGeometry(196, 26, 116, 140);
    for (const char* name : kStyleNames) styleList_->addItem(FromCp1250(name));
    Caption(
        "\xD8"
        "e&z p\xEDsma:",
        styleList_, this, 196, 8);

    sizeEdit_ = new QLineEdit(this);
    sizeEdit_->setObjectName("SizeEdit");
    sizeEdit_->setMaxLength(3);
    sizeEdit_->setGeometry(322, 26, 60, 22);
    sizeList_ = new QListWidget(this);
    sizeList_->setObjectName("SizeList");
    sizeList_->setGeometry(322, 50, 60, 116);
    // Row r holds size r + kMinSize, and SetEntry relies on it: size 12 is row 10.
    for (int size = kMinSize; size <= kMaxSize; ++size) sizeList_->addItem(QString::number(size));
    Caption("&Velikost:", sizeEdit_, this, 322, 8);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OkButton");
    ok->setGeometry(392, 26, 78, 25);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Storno", this);
    cancel->setObjectName("CancelButton");
    cancel->setGeometry(392, 58, 78, 25);
    connect(ok, &QPushButton::clicked, this, &FontChoiceDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &FontChoiceDialog::reject);

    auto* effects = new QGroupBox(FromCp1250("Efekty"), this);
    effects->setGeometry(10, 176, 180, 118);
    strikeOut_ = new QCheckBox(FromCp1250("P\xF8"
                                          "e&\x9Akrtnut\xE9"),
                               effects);
    strikeOut_->setObjectName("StrikeOutBox");
    strikeOut_->setGeometry(10, 20, 160, 20);
    underline_ = new QCheckBox(FromCp1250("Po&dtr\x9E"
                                          "en\xE9"),
                               effects);
    underline_->setObjectName("UnderlineBox");
    underline_->setGeometry(10, 42, 160, 20);
    color_ = new QComboBox(effects);
    color_->setObjectName("ColorBox");
    color_->setGeometry(10, 84, 160, 24);
    color_->setIconSize(QSize(24, 12));
    // The colour travels as item data, so Entry reads the right value even when a custom item has
    // shifted the rows.
    for (const StandardColor& c : kColors)
        color_->addItem(Swatch(c.color), FromCp1250(c.name), QVariant(c.color));
    Caption("&Barva:", color_, effects, 10, 66);

    auto* sampleBox = new QGroupBox(FromCp1250("Uk\xE1zka"), this);
    sampleBox->setGeometry(200, 176, 270, 118);
    sample_ = new QLabel(sampleBox);
    sample_->setObjectName("Sample");
    sample_->setGeometry(8, 20, 254, 90);
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setText(FromCp1250("AaBb\xC8\xE8\xD8\xF8\x8E\x9E"));

    // The edit fields use textEdited, the check boxes clicked and the colour box activated, none
    // of which fire when code sets a value. The lists have only currentRowChanged, which does fire
    // then, so their handlers have to test loading_.
    connect(faceEdit_, &QLineEdit::textEdited, this, &FontChoiceDialog::FaceEdited);
    connect(faceList_, &QListWidget::currentRowChanged, this, &FontChoiceDialog::FaceRowChanged);
    connect(styleList_, &QListWidget::currentRowChanged, this, [this] {
        if (loading_) return;
        styleChanged_ = true;
        UpdateSample();
    });
    connect(sizeEdit_, &QLineEdit::textEdited, this, [this] {
        sizeChanged_ = true;
        const QList<QListWidgetItem*> match =
            sizeList_->findItems(sizeEdit_->text(), Qt::MatchExactly);
        // Without the flag the list's handler would write its row's text back into the field while
        // the user is typing. A size with no row, such as "31", clears the selection.
        loading_ = true;
        sizeList_->setCurrentItem(match.isEmpty() ? nullptr : match.front());
        loading_ = false;
        UpdateSample();
    });
    connect(sizeList_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means that the selection was cleared, so there is no item to read.
        if (loading_ || row < 0) return;
        sizeChanged_ = true;
        sizeEdit_->setText(sizeList_->item(row)->text());
        UpdateSample();
    });
    connect(strikeOut_, &QCheckBox::clicked, this, [this] {
        strikeOutChanged_ = true;
        UpdateSample();
    });
    connect(underline_, &QCheckBox::clicked, this, [this] {
        underlineChanged_ = true;
        UpdateSample();
    });
    connect(color_, &QComboBox::activated, this, [this] {
        colorChanged_ = true;
        UpdateSample();
    });
}

// Can be called again on the same window: the flags and any custom colour of the previous entry
// are cleared first. A preset the lists do not hold is still shown in its edit field, with no row
// selected.
void FontChoiceDialog::SetEntry(const FontEntry& entry) {
    loading_ = true;
    preset_ = entry;
    faceChanged_ = styleChanged_ = sizeChanged_ = false;
    underlineChanged_ = strikeOutChanged_ = colorChanged_ = false;

    faceEdit_->setText(FromCp1250(entry.Name));
    const int face = FaceIndex(faceEdit_->text());
    faceList_->setCurrentRow(face);
    if (face >= 0) faceList_->scrollToItem(faceList_->item(face), QAbstractItemView::PositionAtTop);
    styleList_->setCurrentRow(StyleRow(entry.Style));
    sizeEdit_->setText(QString::number(entry.Size));
    // Size 48 gives row -1 here; it stays in the field and passes OK as long as the user leaves it
    // alone.
    const int sizeRow =
        entry.Size >= kMinSize && entry.Size <= kMaxSize ? entry.Size - kMinSize : -1;
    sizeList_->setCurrentRow(sizeRow);
    underline_->setChecked(entry.Style & kUnderline);
    strikeOut_->setChecked(entry.Style & kStrikeOut);

    // A colour outside the grid stays on offer as it is.
    if (color_->count() > 16) color_->removeItem(0);
    // Looked up only after an old custom item is gone, otherwise its leftover colour could be
    // found instead of a standard one.
    int colorRow = color_->findData(QVariant(entry.Color));
    if (colorRow < 0) {
        // Inserted in front, this item moves the standard colours down by one and brings the count
        // to 17, which the next call recognises.
        color_->insertItem(0, Swatch(entry.Color), FromCp1250("Vlastn\xED"), QVariant(entry.Color));
        colorRow = 0;
    }
    color_->setCurrentIndex(colorRow);
    // Must be lowered before UpdateSample, which does nothing while it is set.
    loading_ = false;
    UpdateSample();
}

// Also called while input is half typed, so it has to cope with unusable text: an unknown face or
// an invalid size leaves the preset value in place.
FontEntry FontChoiceDialog::Entry() const {
    FontEntry e = preset_;
    if (faceChanged_) {
        const int face = FaceIndex(faceEdit_->text());
        if (face >= 0) {
            // The catalog's spelling is taken, not the typed one: typing "arial" yields "Arial" if
            // the catalog lists it so.
            e.Name = families_[static_cast<std::size_t>(face)].name;
            e.Charset = 238;
        }
    }
    // Only the bold and italic bits are replaced: an entry that is bold and underlined becomes
    // italic and underlined when the italic row is chosen.
    if (styleChanged_ && styleList_->currentRow() >= 0)
        e.Style = static_cast<std::uint8_t>((e.Style & ~(kBold | kItalic)) |
                                            kStyleBits[styleList_->currentRow()]);
    if (underlineChanged_)
        e.Style = static_cast<std::uint8_t>(underline_->isChecked() ? e.Style | kUnderline
                                                                    : e.Style & ~kUnderline);
    if (strikeOutChanged_)
        e.Style = static_cast<std::uint8_t>(strikeOut_->isChecked() ? e.Style | kStrikeOut
                                                                    : e.Style & ~kStrikeOut);
    if (sizeChanged_)
        if (const std::optional<int> size = SizeValue()) e.Size = *size;
    if (colorChanged_) e.Color = color_->currentData().toInt();
    return e;
}

// Returning without calling QDialog::accept keeps the window open with the focus on the wrong
// field. Only changed fields are checked, so a preset face missing from the catalog does not block
// OK.
void FontChoiceDialog::accept() {
    // A face typed back to the preset one is no change.
    if (faceChanged_ && FaceIndex(faceEdit_->text()) < 0 &&
        faceEdit_->text() != FromCp1250(preset_.Name)) {
        notifier_.Show(Notifier::Kind::Information,
                       "P\xEDsmo s t\xEDmto n\xE1zvem neexistuje.\rVyberte p\xEDsmo ze seznamu.");
        faceEdit_->setFocus();
        return;
    }
    if (sizeChanged_ && !SizeValue()) {
        // The limits are written out in this text, so it must be changed along with kMinSize and
        // kMaxSize.
        notifier_.Show(Notifier::Kind::Information,
                       "Velikost p\xEDsma mus\xED b\xFDt cel\xE9 \xE8\xEDslo od 2 do 30.");
        sizeEdit_->setFocus();
        return;
    }
    QDialog::accept();
}

// An exact match wins over a prefix, so "Arial" selects Arial even if "Arial Black" is listed
// earlier. Typing "Ari" merely highlights a row: the field keeps the typed text, and accept judges
// that text. An empty field selects nothing.
void FontChoiceDialog::FaceEdited(const QString& text) {
    faceChanged_ = true;
    // The list follows the typing: the first face that begins with the text.
    int row = FaceIndex(text);
    for (int i = 0; row < 0 && !text.isEmpty() && i < faceList_->count(); ++i)
        if (faceList_->item(i)->text().startsWith(text, Qt::CaseInsensitive)) row = i;
    loading_ = true;
    faceList_->setCurrentRow(row);
    if (row >= 0) faceList_->scrollToItem(faceList_->item(row), QAbstractItemView::PositionAtTop);
    loading_ = false;
    UpdateSample();
}

// Setting the field's text does not emit textEdited, so FaceEdited is not called in return.
void FontChoiceDialog::FaceRowChanged(int row) {
    if (loading_ || row < 0) return;
    faceChanged_ = true;
    faceEdit_->setText(faceList_->item(row)->text());
    UpdateSample();
}

int FontChoiceDialog::FaceIndex(const QString& text) const {
    for (std::size_t i = 0; i < families_.size(); ++i)
        if (FromCp1250(families_[i].name).compare(text, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// Empty text, letters and numbers outside 2 to 30 all give nullopt; spaces around the number are
// allowed.
std::optional<int> FontChoiceDialog::SizeValue() const {
    bool ok = false;
    const int size = sizeEdit_->text().trimmed().toInt(&ok);
    if (!ok || size < kMinSize || size > kMaxSize) return std::nullopt;
    return size;
}

void FontChoiceDialog::UpdateSample() {
    if (loading_) return;
    FontEntry e = Entry();
    if (faceChanged_ && FaceIndex(faceEdit_->text()) < 0) e.Name = preset_.Name;
    QFont font = ScreenFont(e.Name, PointsToPixels(e.Size), e.Style);
    sample_->setFont(font);
    QPalette palette = sample_->palette();
    // WindowText is the palette role in which a QLabel draws its text.
    palette.setColor(QPalette::WindowText, ToQColor(e.Color));
    sample_->setPalette(palette);
}

}  // namespace tisk
