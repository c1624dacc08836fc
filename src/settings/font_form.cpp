/*
 * Edits a font set through a working copy: panelFonts_ holds the twelve entries on show, and the
 * shared fontSet_.buffer changes only when the dialog closes confirmed. ChooseFont replaces one
 * slot of the copy; done then either writes the changed slots back and reloads the print fonts, or
 * refills the panels from the buffer. The choice rests on confirmed_, which Button1 alone sets, so
 * Escape, the frame's close button and Button2 all drop the edits.
 */
#include "settings/font_form.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>

#include "platform/qt_canvas.h"
#include "platform/window_system.h"
#include "settings/font_dialog.h"
#include "settings/screen_text.h"

namespace tisk {
namespace {

// Letters for the object names, indexed by mode and by variant: slot 4 is mode 1, variant 1, and
// gives ButtonCB and FontCB.
constexpr char kModeLetters[4] = {'N', 'C', 'M', 'S'};
constexpr char kVariantLetters[3] = {'N', 'B', 'V'};
constexpr const char* kPageCaptions[4] = {"&Nekondenzovan\xFD tisk", "&Kondenzovan\xFD tisk",
                                          "&Mini tisk", "&Speci\xE1ln\xED sestavy"};
constexpr const char* kButtonCaptions[3] = {"Norm\xE1ln\xED p\xEDsmo", "Tu\xE8n\xE9 p\xEDsmo",
                                            "Velk\xE9 p\xEDsmo"};

// Slots run through the three variants of a mode before the next mode: slot 7 is mode 7 / 3 = 2
// and variant 7 % 3 = 1. The casts need both enumerations to count from 0 in the order of the
// caption tables.
PrintMode ModeOf(int slot) {
    return static_cast<PrintMode>(slot / 3);
}
FontVariant VariantOf(int slot) {
    return static_cast<FontVariant>(slot % 3);
}

struct EditorLayout {
    QSize client;
    QRect pageControl;
    int rowTops[3];
    int rowHeight;  // buttons and panels of the classic layout alike
    int buttonHeight;
    int confirmLeft;
    int cancelLeft;
};

// Confirm stands to the right of cancel here (269 against 112); in the classic layout it stands to
// the left (108 against 265).
constexpr EditorLayout kFullLayout = {{517, 251}, {11, 15, 493, 180}, {16, 63, 109}, 26, 25, 269,
                                      112};
// The classic window is narrower; its page control stands centred in it.
constexpr EditorLayout kClassicLayout = {{504, 242}, {5, 10, 493, 180}, {13, 60, 106}, 28, 28, 108,
                                         265};

}  // namespace

// The font set and the font dialog are kept by reference and must outlive the form.
TFForm::TFForm(Edition edition, FontSetState& fontSet, FontDialog& fontDialog, QWidget* parent)
    : QDialog(parent), fontSet_(fontSet), fontDialog_(fontDialog) {
    const EditorLayout& layout = edition == Edition::Full ? kFullLayout : kClassicLayout;
    setObjectName("FForm");
    setWindowTitle(FromCp1250("Nastaven\xED p\xEDsma"));
    // CustomizeWindowHint switches off the default decorations, so the frame gets just the title,
    // system menu and close button listed here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(ScreenFont("MS Sans Serif", 13));
    setFixedSize(layout.client);

    pageControl_ = new QTabWidget(this);
    pageControl_->setObjectName("PageControl1");
    pageControl_->setGeometry(layout.pageControl);
    pageControl_->setFont(ScreenFont("Arial", 13));
    pageControl_->tabBar()->setAttribute(Qt::WA_Hover);
    for (int mode = 0; mode < 4; ++mode) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("TabSheet%1").arg(mode + 1));
        pageControl_->addTab(page, FromCp1250(kPageCaptions[mode]));
        // Created before the page's buttons and panels, so that it lies beneath them: siblings
        // stack in order of creation.
        if (edition == Edition::Classic) {
            auto* bevel = new QFrame(page);
            bevel->setObjectName(QStringLiteral("Bevel%1").arg(mode + 1));
            bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
            bevel->setGeometry(4, 4, layout.pageControl.width() - 14, 138);
        }
        for (int variant = 0; variant < 3; ++variant) {
            const int slot = mode * 3 + variant;
            const QString suffix =
                QString(QChar(kModeLetters[mode])) + QChar(kVariantLetters[variant]);
            auto* button = new QPushButton(FromCp1250(kButtonCaptions[variant]), page);
            button->setObjectName("Button" + suffix);
            button->setGeometry(12, layout.rowTops[variant], 120, layout.buttonHeight);
            // Buttons in a QDialog are auto-default unless told otherwise, and would take the
            // default role from Button1 on getting the focus.
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, slot] { ChooseFont(slot); });

            auto* panel = new QLabel(page);
            panel->setObjectName("Font" + suffix);
            panel->setGeometry(145, layout.rowTops[variant], 328, layout.rowHeight);
            panel->setAutoFillBackground(true);
            panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            QPalette palette = panel->palette();
            palette.setColor(QPalette::Window, Qt::white);
            panel->setPalette(palette);
            panels_[static_cast<std::size_t>(slot)] = panel;
        }
    }
    pageControl_->setCurrentIndex(0);

    if (edition == Edition::Classic) {
        auto* line = new QFrame(this);
        line->setObjectName("Bevel5");
        line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        line->setGeometry(layout.pageControl.left(), 199, layout.pageControl.width(), 2);
    }
    button1_ = new QPushButton(FromCp1250("&Potvrzen\xED zm\xECn"), this);
    button1_->setObjectName("Button1");
    button1_->setGeometry(layout.confirmLeft, 209, 120, 27);
    button1_->setDefault(true);
    auto* button2 = new QPushButton(FromCp1250("&Zru\x9A"
                                               "en\xED zm\xECn"),
                                    this);
    button2->setObjectName("Button2");
    button2->setGeometry(layout.cancelLeft, 209, 120, 27);
    connect(button1_, &QPushButton::clicked, this, [this] {
        // Must precede accept, which calls done, where the flag is read.
        confirmed_ = true;
        accept();
    });
    connect(button2, &QPushButton::clicked, this, &QDialog::reject);
    FillPanels();
}

void TFForm::FillPanels() {
    for (int slot = 0; slot < 12; ++slot) {
        panelFonts_[static_cast<std::size_t>(slot)] =
            fontSet_.buffer.Entry(ModeOf(slot), VariantOf(slot));
        ShowPanel(slot);
    }
}

void TFForm::ShowPanel(int slot) {
    const FontEntry& font = panelFonts_[static_cast<std::size_t>(slot)];
    QLabel* panel = panels_[static_cast<std::size_t>(slot)];
    panel->setFont(ScreenFont(font.Name, PointsToPixels(font.Size), font.Style));
    QPalette palette = panel->palette();
    palette.setColor(QPalette::WindowText, ToQColor(font.Color));
    panel->setPalette(palette);
    panel->setText(" " + FromCp1250(font.Name) + " [" + QString::number(font.Size) + "]");
}

// The dialog works on a copy, so a cancelled choice leaves the panel as it was. An accepted one
// still stays out of the buffer until done.
void TFForm::ChooseFont(int slot) {
    FontEntry font = panelFonts_[static_cast<std::size_t>(slot)];
    if (!fontDialog_.Choose(this, font)) return;
    panelFonts_[static_cast<std::size_t>(slot)] = font;
    ShowPanel(slot);
}

void TFForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored; refilling the panels then would lose the edits in progress.
    if (event->spontaneous()) return;
    CentreOnScreen(this);
    // The form is reused between showings, and the buffer may hold another font set by now.
    // Without the reset of confirmed_ below, a form confirmed once would later keep edits even
    // when closed by Escape.
    FillPanels();
    confirmed_ = false;
    button1_->setFocus();
}

// Both accept and reject end here. The argument is ignored because confirmed_ decides, and the
// base class gets the matching result.
void TFForm::done(int result) {
    (void)result;
    if (!confirmed_) {
        FillPanels();
        QDialog::done(QDialog::Rejected);
        return;
    }
    for (int slot = 0; slot < 12; ++slot) {
        FontEntry font = panelFonts_[static_cast<std::size_t>(slot)];
        // The limit counts code page 1250 bytes, one a character: a name of 45 loses its last
        // five. The cut comes before the comparison below, so the name compared is the one that
        // would be stored.
        if (font.Name.size() > 40) font.Name.resize(40);
        // An untouched entry keeps its bytes exactly as they were read.
        if (font != fontSet_.buffer.Entry(ModeOf(slot), VariantOf(slot)))
            fontSet_.buffer.SetEntry(ModeOf(slot), VariantOf(slot), font);
    }
    // Comes after the loop, since the print fonts are loaded from the finished buffer.
    fontSet_.fonts.LoadFrom(fontSet_.buffer);
    QDialog::done(QDialog::Accepted);
}

}  // namespace tisk
