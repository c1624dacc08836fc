/*
 * Builds the text dialog and keeps the font in sample_ in step with its controls. The caller sets
 * text and font, then RunTextDialog refills the font list and runs the dialog modally; showing it
 * makes FormActivate copy sample_ and the text's alignment mark into the controls. From then on a
 * changed text, font, size or look goes through SetPriklad, which writes the controls back into
 * sample_ and redraws the sample line. The activating_ flag holds SetPriklad off while code fills
 * the controls, since their signals would otherwise overwrite sample_ with half-loaded values.
 */
#include "designer/text_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "canvas/notifier.h"
#include "core/cp1250.h"
#include "core/files.h"
#include "core/numbers.h"
#include "definitions/definition.h"
#include "designer/dialog_buttons.h"
#include "designer/up_down.h"
#include "fonts/font_catalog.h"
#include "platform/fonts.h"
#include "platform/qt_text.h"

namespace tisk {
namespace {

// These limits serve the arrows, the clamping of typed sizes and the error message alike.
constexpr int kMinPoints = 3;
constexpr int kMaxPoints = 60;
constexpr int kCharsetRole = Qt::UserRole;

// The four styles of `ListRez` and their bits.
struct StyleEntry {
    const char* name;
    std::uint8_t bits;
};
// The position here is also the row in `ListRez`: FormActivate looks the row up by its bits and
// SetPriklad reads the bits by row. The row count 4 is repeated in the list's height and in
// FormActivate, so a new style must change those too.
constexpr StyleEntry kStyles[] = {
    {"norm\xE1ln\xED", 0},
    {"kurz\xEDva", kItalic},
    {"tu\xE8n\xE9", kBold},
    {"tu\xE8n\xE1 kurz\xEDva", kBold | kItalic},
};

QGroupBox* Group(const char* caption, QWidget* parent) {
    auto* group = new QGroupBox(FromCp1250(caption), parent);
    return group;
}

}  // namespace

TETForm::TETForm(Edition edition, FontCatalog* fonts, Notifier* notifier, QWidget* parent)
    : QDialog(parent), edition_(edition), fonts_(fonts), notifier_(notifier) {
    setObjectName("TextForm");

    auto* textGroup = Group("Text", this);
    edit1_ = new QLineEdit(textGroup);
    edit1_->setObjectName("Edit1");
    edit1_->setMaxLength(static_cast<int>(kTextCapacity));
    (new QVBoxLayout(textGroup))->addWidget(edit1_);

    auto* fontGroup = Group("P\xEDsmo", this);
    listFont_ = new QListWidget(fontGroup);
    listFont_->setObjectName("ListFont");
    listFont_->setMinimumSize(220, 170);
    (new QVBoxLayout(fontGroup))->addWidget(listFont_);

    // The literal is split because "e" is a hexadecimal digit and would otherwise be read as part
    // of the escape before it. The two check box captions are split for the same reason.
    auto* styleGroup = Group(
        "\xD8"
        "ez p\xEDsma",
        this);
    listRez_ = new QListWidget(styleGroup);
    listRez_->setObjectName("ListRez");
    for (const StyleEntry& s : kStyles) listRez_->addItem(FromCp1250(s.name));
    // Exactly four rows plus the frame, so the styles show without scrolling.
    listRez_->setFixedHeight(listRez_->sizeHintForRow(0) * 4 + 2 * listRez_->frameWidth() + 2);
    listRez_->setMinimumWidth(listRez_->sizeHintForColumn(0) + 24);
    (new QVBoxLayout(styleGroup))->addWidget(listRez_);

    auto* sizeGroup = Group("Velikost", this);
    edit2_ = new QLineEdit(QStringLiteral("8"), sizeGroup);
    edit2_->setObjectName("Edit2");
    edit2_->setMaxLength(2);
    edit2_->setAlignment(Qt::AlignRight);
    edit2_->setFixedWidth(edit2_->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    upDown1_ = new UpDownArrows(sizeGroup);
    upDown1_->setObjectName("UpDown1");
    upDown1_->SetRange(kMinPoints, kMaxPoints);
    // Matches the "8" that the size field starts with.
    upDown1_->SetPosition(8);
    upDown1_->setFixedSize(16, edit2_->sizeHint().height());
    auto* sizeLayout = new QHBoxLayout(sizeGroup);
    sizeLayout->setSpacing(1);
    sizeLayout->addWidget(edit2_);
    sizeLayout->addWidget(upDown1_);
    sizeLayout->addStretch();

    auto* lookGroup = Group("Styl p\xEDsma", this);
    checkBox1_ = new QCheckBox(FromCp1250("podtr\x9E"
                                          "en\xE9"),
                               lookGroup);
    checkBox1_->setObjectName("CheckBox1");
    checkBox2_ = new QCheckBox(FromCp1250("p\xF8"
                                          "e\x9Akrtnut\xE9"),
                               lookGroup);
    checkBox2_->setObjectName("CheckBox2");
    auto* lookLayout = new QVBoxLayout(lookGroup);
    lookLayout->addWidget(checkBox1_);
    lookLayout->addWidget(checkBox2_);

    alignGroup_ = Group("Zarovn\xE1n\xED", this);
    alignGroup_->setObjectName("GroupAlign");
    radioLeft_ = new QRadioButton(QStringLiteral("zleva"), alignGroup_);
    radioLeft_->setObjectName("RadioButtonLeft");
    radioRight_ = new QRadioButton(QStringLiteral("zprava"), alignGroup_);
    radioRight_->setObjectName("RadioButtonRight");
    radioCenter_ = new QRadioButton(FromCp1250("centrovan\xEC"), alignGroup_);
    radioCenter_->setObjectName("RadioButtonCenter");
    auto* alignLayout = new QVBoxLayout(alignGroup_);
    for (QRadioButton* r : {radioLeft_, radioRight_, radioCenter_}) alignLayout->addWidget(r);
    radioLeft_->setChecked(true);
    // Hidden in other editions, where Alignment() answers left whatever the buttons hold.
    alignGroup_->setVisible(edition == Edition::Full);

    auto* samplePanel = new QFrame(this);
    samplePanel->setObjectName("Panel1");
    samplePanel->setFrameShape(QFrame::StyledPanel);
    samplePanel->setFrameShadow(QFrame::Sunken);
    samplePanel->setMinimumHeight(96);
    samplePanel->setAutoFillBackground(true);
    samplePanel->setBackgroundRole(QPalette::Base);
    label1_ = new QLabel(samplePanel);
    label1_->setObjectName("Label1");
    label1_->setAlignment(Qt::AlignCenter);
    label1_->setTextFormat(Qt::PlainText);
    // An explicit minimum replaces the label's own, which is as wide as its text; a long text is
    // then cut in the sample instead of widening the dialog.
    label1_->setMinimumWidth(1);
    (new QVBoxLayout(samplePanel))->addWidget(label1_);

    auto* right = new QGridLayout;
    right->addWidget(styleGroup, 0, 0);
    right->addWidget(lookGroup, 0, 1);
    right->addWidget(sizeGroup, 1, 0, Qt::AlignTop);
    right->addWidget(alignGroup_, 1, 1);
    right->setRowStretch(2, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(fontGroup, 1);
    middle->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textGroup);
    layout->addLayout(middle);
    layout->addWidget(samplePanel);
    layout->addLayout(OkCancelRow(this));

    // A mouse press can move the current row before the item is selected, and SetPriklad ignores
    // an unselected item. The click signal comes after the selection and applies the font.
    connect(listFont_, &QListWidget::itemClicked, this, [this] { SetPriklad(); });
    connect(listFont_, &QListWidget::currentRowChanged, this, [this] { SetPriklad(); });
    connect(listRez_, &QListWidget::currentRowChanged, this, [this] { SetPriklad(); });
    connect(checkBox1_, &QCheckBox::toggled, this, [this] { SetPriklad(); });
    connect(checkBox2_, &QCheckBox::toggled, this, [this] { SetPriklad(); });
    connect(edit1_, &QLineEdit::textChanged, this, [this] { SetPriklad(); });
    connect(edit2_, &QLineEdit::textChanged, this, [this] { SetPriklad(); });
    // Takes the typed size as the arrows' position before they step, so that after typing 20 they
    // go on from 20 and not from their last position. A typed 75 counts as 60; text that is not a
    // number leaves the position alone.
    connect(upDown1_, &UpDownArrows::Changing, this, [this] {
        long long points = 0;
        if (TryParseInt(edit2_->text().trimmed().toStdString(), points))
            upDown1_->SetPosition(
                static_cast<int>(std::clamp<long long>(points, kMinPoints, kMaxPoints)));
    });
    // Writing the field emits textChanged, and through it SetPriklad updates the sample.
    connect(upDown1_, &UpDownArrows::Changed, this,
            [this](int position) { edit2_->setText(QString::number(position)); });
}

void TETForm::SetText(const std::string& text) {
    // Changed text runs SetPriklad, which puts the controls' present size and style into sample_.
    // SetStartFont must therefore come after this call, or the start font is partly overwritten.
    edit1_->setText(FromCp1250(text));
}

void TETForm::SetStartFont(const Font& font) {
    sample_ = font;
}

bool TETForm::RunTextDialog(bool isNew) {
    // Clearing and filling the list can move its current row; the flag keeps those signals from
    // changing the start font.
    activating_ = true;
    listFont_->clear();
    // Without a catalogue the list stays empty and sample_ keeps the name it was given.
    for (const FontFamily& family : fonts_ ? fonts_->Families() : std::vector<FontFamily>{}) {
        auto* item = new QListWidgetItem(FromCp1250(family.name), listFont_);
        item->setData(kCharsetRole, family.charset);
    }
    activating_ = false;
    isNew_ = isNew;
    setWindowTitle(isNew
                       ? FromCp1250(edition_ == Edition::Full ? "Nov\xFD text"
                                                              : "Zad\xE1v\xE1n\xED nov\xE9ho textu")
                       : QStringLiteral("Oprava textu"));
    edit1_->setFocus();
    // Edits go straight into sample_ while the dialog runs, and Cancel does not undo them.
    return exec() == QDialog::Accepted;
}

void TETForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TETForm::FormActivate() {
    activating_ = true;
    // If no family matches, no row is current and SetPriklad leaves the start font's name and
    // charset as they are.
    listFont_->setCurrentRow(-1);
    const std::u32string face = FoldFileName(Cp1250ToUtf8(sample_.name));
    for (int row = 0; row < listFont_->count(); ++row) {
        if (FoldFileName(listFont_->item(row)->text().toStdString()) == face) {
            listFont_->setCurrentRow(row);
            listFont_->scrollToItem(listFont_->item(row));
            break;
        }
    }
    // Underline and strike-out are masked off, as they have their own check boxes; an underlined
    // bold font still finds the bold row.
    const std::uint8_t bits = sample_.style & (kBold | kItalic);
    for (int row = 0; row < 4; ++row)
        if (kStyles[row].bits == bits) listRez_->setCurrentRow(row);
    checkBox1_->setChecked(sample_.style & kUnderline);
    checkBox2_->setChecked(sample_.style & kStrikeOut);
    edit2_->setText(QString::number(sample_.Size()));
    const std::string text = ToCp1250Lossy(edit1_->text());
    if (edition_ == Edition::Full) {
        // The alignment must be read before the field is rewritten, because the visible text no
        // longer carries the mark.
        const TextAlignment alignment = AlignmentOf(text);
        QRadioButton* radio = radioLeft_;
        if (alignment == TextAlignment::Right) radio = radioRight_;
        if (alignment == TextAlignment::Centre) radio = radioCenter_;
        radio->setChecked(true);
        edit1_->setText(FromCp1250(VisibleText(text)));
    }
    edit1_->selectAll();
    activating_ = false;
    // One pass after the flag is lowered draws the sample from the finished controls.
    SetPriklad();
}

void TETForm::SetPriklad() {
    if (activating_) return;
    if (QListWidgetItem* item = listFont_->currentItem(); item && item->isSelected()) {
        sample_.name = ToCp1250Lossy(item->text());
        const int charset = item->data(kCharsetRole).toInt();
        // A charset of 0 in the list is stored as 238; other values are kept.
        sample_.charset = static_cast<std::uint8_t>(charset == 0 ? 238 : charset);
    }
    long long points = 0;
    // The font name is already taken over at this point, but size, style and the sample line stay
    // as they were until the field holds a number again.
    if (!TryParseInt(edit2_->text().trimmed().toStdString(), points)) {
        if (notifier_)
            notifier_->Show(Notifier::Kind::Error,
                            "\"" + ToCp1250Lossy(edit2_->text()) +
                                "\" nen\xED platn\xE1 velikost p\xEDsma (cel\xE9 \xE8\xEDslo " +
                                std::to_string(kMinPoints) + " a\x9E " +
                                std::to_string(kMaxPoints) + ").");
        return;
    }
    // Only the stored size is clamped, not the field: the "1" passed on the way to "12" gives 3
    // points, and "75" gives 60.
    sample_.SetSize(static_cast<int>(std::clamp<long long>(points, kMinPoints, kMaxPoints)));
    if (const int row = listRez_->currentRow(); row >= 0) {
        // Replaces just the bold and italic bits; with no current row they stay as they were.
        sample_.style =
            static_cast<std::uint8_t>((sample_.style & ~(kBold | kItalic)) | kStyles[row].bits);
    }
    sample_.style = static_cast<std::uint8_t>(sample_.style & ~(kUnderline | kStrikeOut));
    if (checkBox1_->isChecked()) sample_.style |= kUnderline;
    if (checkBox2_->isChecked()) sample_.style |= kStrikeOut;
    sample_.color = kWindowTextColor;

    // The resolved face is used for display only, and sample_ keeps the chosen name. A face that
    // resolves to bold is shown bold even when the style is not.
    const FontFace resolved = ResolveFace(sample_.name);
    QFont display(QString::fromStdString(resolved.family));
    display.setPointSize(sample_.Size());
    display.setBold((sample_.style & kBold) || resolved.bold);
    display.setItalic(sample_.style & kItalic);
    display.setUnderline(sample_.style & kUnderline);
    display.setStrikeOut(sample_.style & kStrikeOut);
    label1_->setFont(display);
    // With no text, fixed sample letters show the font instead.
    label1_->setText(edit1_->text().isEmpty() ? FromCp1250(" \xC1\xE1"
                                                           "Bb\xC8\xE8\x8E\x9E")
                                              : QStringLiteral(" ") + edit1_->text());
}

std::string TETForm::Text() const {
    // The cut follows the conversion, so the capacity limits the bytes of the code page 1250 text.
    return ToCp1250Lossy(edit1_->text()).substr(0, kTextCapacity);
}

TextAlignment TETForm::Alignment() const {
    if (edition_ != Edition::Full) return TextAlignment::Left;
    if (radioRight_->isChecked()) return TextAlignment::Right;
    if (radioCenter_->isChecked()) return TextAlignment::Centre;
    return TextAlignment::Left;
}

}  // namespace tisk
