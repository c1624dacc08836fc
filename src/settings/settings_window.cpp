/*
 * Shows the settings window and runs its commands on state that the context refers to: the
 * printers, the settings record and the shared font set. Opening reads the record first, then
 * loads the font set the record names, then fills the labels, each step needing the one before. A
 * definition button builds a popup menu whose chosen item reaches MenuItemClick through the event
 * loop and leads to the font-set editor or the designer. Leaving hides the window and passes the
 * foreground to the host; when that fails, closing the window ends the program, while ExitButton
 * merely hides it.
 */
#include "settings/settings_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <system_error>

#include "canvas/notifier.h"
#include "config/font_set.h"
#include "config/job_config.h"
#include "core/cp1250.h"
#include "core/files.h"
#include "designer/designer.h"
#include "platform/printers.h"
#include "platform/qt_canvas.h"
#include "platform/window_system.h"
#include "settings/font_form.h"
#include "settings/glyph_button.h"
#include "settings/name_form.h"
#include "settings/printer_dialog.h"
#include "settings/screen_text.h"

namespace tisk {
namespace {

// The window font's pixel height; the font labels keep it too.
constexpr int kWindowFontPixels = 13;
// Counted in code page 1250 bytes, the size in brackets included.
constexpr std::size_t kFontLabelLimit = 50;

struct PictureButton {
    const char* objectName;
    MenuKind kind;
    const char* glyph;
    const char* caption;
    const char* hint;
};

// The order must match WindowLayout::buttons, as the constructor pairs the two by index. Some
// literals are split because a hex escape takes in every hex digit that follows: "\xE8" directly
// before "ek" would be read as \xE8e.
constexpr PictureButton kButtons[5] = {
    {"FontButton", MenuKind::FontSet, "font", "&Nastaven\xED p\xEDsma", "Definice sad p\xEDsem"},
    {"HeadButton", MenuKind::Header, "header",
     "Editace &hlavi\xE8"
     "ek",
     "Definice hlavi\xE8"
     "ek str\xE1nky"},
    {"FootButton", MenuKind::Footer, "footer",
     "&Editace pati\xE8"
     "ek",
     "Definice pati\xE8"
     "ek str\xE1nky"},
    {"GrafButton", MenuKind::GraphicElement, "graphic", "&Grafick\xE9 prvky",
     "Definice grafick\xFD"
     "ch prvk\xF9 (nap\xF8. logo, raz\xEDtko...),\nkter\xE9 lze tisknout na "
     "doklady"},
    {"BannerButton", MenuKind::Banner, "banner", "&Reklamn\xED bannery",
     "Definice reklamn\xED"
     "ch banner\xF9, kter\xE9 lze v r\xE1mci va\x9Aich reklamn\xED"
     "ch "
     "kampan\xED tisknout na doklady a nab\xED"
     "dky"},
};

// What differs between the editions; positions inside the group boxes are the same for both and
// stand in the constructor. The texts are code page 1250.
struct WindowLayout {
    const char* caption;
    QSize client;
    QRect groupBox1;
    QRect groupBox2;
    const char* groupBox1Caption;
    const char* groupBox2Caption;
    QRect buttons[5];  // as kButtons; an empty rectangle: no such button
    QRect exitButton;
    int glyphMargin;
    int glyphSpacing;
};

const WindowLayout kFullLayout = {"Molit R5 - Tiskov\xFD manager",
                                  {535, 263},
                                  {10, 7, 347, 98},
                                  {10, 133, 347, 115},
                                  " Tiskov\xFD v\xFDstup na ",
                                  " Nastaven\xE1 p\xEDsma ",
                                  {{370, 13, 152, 28},
                                   {370, 51, 152, 28},
                                   {370, 89, 152, 28},
                                   {369, 128, 152, 28},
                                   {369, 167, 152, 28}},
                                  {370, 221, 152, 26},
                                  6,
                                  8};

// The classic window is smaller and has no banners: the two groups stand one below the other
// and the four buttons to their right, each block 8 pixels from the edges.
const WindowLayout kClassicLayout = {
    "Molit - Tiskov\xFD manager pro Windows",
    {512, 222},
    {8, 7, 347, 98},
    {8, 110, 347, 104},
    "Tiskov\xFD v\xFDstup na",
    "Nastaven\xE1 p\xEDsma",
    {{361, 13, 143, 28}, {361, 51, 143, 28}, {361, 89, 143, 28}, {361, 127, 143, 28}, {}},
    {361, 188, 143, 26},
    4,
    6};

// The parent owns the label. No layout manager sizes it, so adjustSize does, measuring with the
// inherited font; the window's font therefore has to be set before labels are added.
QLabel* AddLabel(QWidget* parent, const char* objectName, int x, int y, const char* text = "") {
    auto* label = new QLabel(FromCp1250(text), parent);
    label->setObjectName(objectName);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// An auto-sized label, kept inside its group box.
void FitLabel(QLabel* label) {
    label->adjustSize();
    // Four pixels stay free at the right edge: a label at x = 156 in a group 347 wide may take 347
    // - 156 - 4 = 187 pixels, and a longer text is clipped.
    const int room = label->parentWidget()->width() - label->x() - 4;
    if (label->width() > room) label->resize(room, label->height());
}

QString MenuText(const std::string& cp1250) {
    // An '&' of a name is shown, not taken as an access key.
    return FromCp1250(cp1250).replace('&', "&&");
}

}  // namespace

// Builds the widgets at fixed positions. The printer and font labels stay empty until
// ShowPrinterInfo fills them, so creating the window does not query the printers.
SettingsWindow::SettingsWindow(const SettingsContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context) {
    const bool full = context_.edition == Edition::Full;
    const WindowLayout& layout = full ? kFullLayout : kClassicLayout;
    setObjectName("MolForm");
    // Start-up appends a blank: it marks the running program's window.
    setWindowTitle(FromCp1250(std::string(layout.caption) + " "));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(layout.client);
    setFont(ScreenFont("Arial", kWindowFontPixels));
    if (full) {
        QPalette background = palette();
        background.setColor(QPalette::Window, QColor(236, 246, 254));
        setPalette(background);
        setAutoFillBackground(true);
    }

    auto* group1 = new QGroupBox(FromCp1250(layout.groupBox1Caption), this);
    group1->setObjectName("GroupBox1");
    group1->setGeometry(layout.groupBox1);
    labelPrnName_ = AddLabel(group1, "LabelPrnName", 11, 21);
    QPalette blue = labelPrnName_->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    labelPrnName_->setPalette(blue);
    AddLabel(group1, "Label3", 11, 47, "Form\xE1t pap\xEDru");
    labelPrnFormat_ = AddLabel(group1, "LabelPrnFormat", 156, 47);
    AddLabel(group1, "Label4", 11, 68, "Orientace pap\xEDru");
    labelPrnOrient_ = AddLabel(group1, "LabelPrnOrient", 156, 68);
    speedButton1_ = new QToolButton(group1);
    speedButton1_->setObjectName("SpeedButton1");
    speedButton1_->setGeometry(302, 55, 34, 34);
    speedButton1_->setAutoRaise(true);
    speedButton1_->setCursor(Qt::PointingHandCursor);
    speedButton1_->setIconSize(QSize(26, 26));
    speedButton1_->setIcon(ProgramGlyph("printer", 26));
    speedButton1_->setToolTip(
        FromCp1250("Nastaven\xED vlastnost\xED ovlada\xE8"
                   "e tisk\xE1rny"));
    connect(speedButton1_, &QToolButton::clicked, this, &SettingsWindow::SpeedButton1Click);

    auto* group2 = new QGroupBox(FromCp1250(layout.groupBox2Caption), this);
    group2->setObjectName("GroupBox2");
    group2->setGeometry(layout.groupBox2);
    AddLabel(group2, "Label1", 11, 22, "Nekondenzovan\xFD tisk");
    AddLabel(group2, "Label5", 11, 43, "Kondenzovan\xFD tisk");
    AddLabel(group2, "Label6", 11, 64, "Mini tisk");
    AddLabel(group2, "Label2", 11, 85, "Speci\xE1ln\xED tisk");
    // The order is that of kModes in ShowFontLabels, which fills these labels by index.
    fontLabels_ = {AddLabel(group2, "LabelNFont", 156, 22), AddLabel(group2, "LabelCFont", 156, 43),
                   AddLabel(group2, "LabelMFont", 156, 64),
                   AddLabel(group2, "LabelSFont", 156, 85)};

    for (std::size_t i = 0; i < 5; ++i) {
        const PictureButton& info = kButtons[i];
        // The classic layout leaves the fifth rectangle empty, so BannerButton is not created
        // there.
        if (layout.buttons[i].isEmpty()) continue;
        auto* button = new GlyphButton(ProgramGlyph(info.glyph, 16), FromCp1250(info.caption),
                                       layout.glyphMargin, layout.glyphSpacing, this);
        button->setObjectName(info.objectName);
        button->setGeometry(layout.buttons[i]);
        button->setIconSize(QSize(16, 16));
        button->setToolTip(FromCp1250(info.hint));
        // Outside a QDialog this is off by default; with it, Return presses the button that has
        // the focus.
        button->setAutoDefault(true);
        const MenuKind kind = info.kind;
        connect(button, &QPushButton::clicked, this,
                [this, kind, button] { ShowDefinitionMenu(kind, button); });
    }

    exitButton_ = new QPushButton(FromCp1250("&Potvrzen\xED zm\xECn"), this);
    exitButton_->setObjectName("ExitButton");
    exitButton_->setGeometry(layout.exitButton);
    // This window is no QDialog, so the default mark does not bring Return here from other
    // widgets; keyPressEvent does that.
    exitButton_->setDefault(true);
    exitButton_->setAutoDefault(true);
    // The result is dropped on purpose of control flow: with no host to activate, this button
    // still just hides the window, while closeEvent goes on to end the program.
    connect(exitButton_, &QPushButton::clicked, this, [this] { LeaveSettings(); });

    // Both dialogs are made once and reused for each later call; as children of the window they
    // are destroyed with it.
    fontEditor_ = new TFForm(context_.edition, context_.fontSet, context_.fontDialog, this);
    nameForm_ = new TNForm(this);
}

SettingsWindow::~SettingsWindow() = default;

// Reading the record comes first because it supplies FontSetName and also selects the job's
// printer and orientation, which ShowPrinterInfo then displays.
void SettingsWindow::OpenSettings(const std::string& job) {
    context_.readSettingsRecord(job);
    LoadFontSet(context_.fontSet, context_.programDir, context_.settingsRecord.FontSetName);
    ShowPrinterInfo();
    // Calling show on a minimised window would leave it minimised.
    if (isMinimized())
        showNormal();
    else
        show();
    if (HasWindowSystem()) {
        raise();
        activateWindow();
    }
}

void SettingsWindow::ShowPrinterInfo() {
    ShowFontLabels();
    const std::vector<std::string> names = context_.printers.Names();
    const int current = context_.printers.CurrentIndex();
    // An index outside the list, such as a negative one, leaves the name blank. Printer names are
    // read as UTF-8 here, unlike the program's own texts, which are code page 1250.
    labelPrnName_->setText(current >= 0 && current < static_cast<int>(names.size())
                               ? QString::fromStdString(names[static_cast<std::size_t>(current)])
                               : QString());
    labelPrnOrient_->setText(FromCp1250(context_.printers.GetOrientation() == Orientation::Landscape
                                            ? "na \x9A\xED\xF8ku"
                                            : "na v\xFD\x9Aku"));
    const PageSizeMm page = context_.pageSizeMm();
    labelPrnFormat_->setText(QStringLiteral("%1 x %2 mm").arg(page.width).arg(page.height));
    // The texts change with the printer, so the widths are worked out anew on each refresh.
    FitLabel(labelPrnName_);
    FitLabel(labelPrnOrient_);
    FitLabel(labelPrnFormat_);
}

// Without a loaded font set the labels keep what they show. Otherwise each mode is represented by
// its normal variant.
void SettingsWindow::ShowFontLabels() {
    if (!context_.fontSet.loaded) return;
    constexpr PrintMode kModes[4] = {PrintMode::NonCondensed, PrintMode::Condensed, PrintMode::Mini,
                                     PrintMode::Special};
    for (std::size_t i = 0; i < 4; ++i) {
        const Font& font = context_.fontSet.fonts.Get(kModes[i], FontVariant::Normal);
        QLabel* label = fontLabels_[i];
        // Face, style and colour are the font's own, but the height stays at 13 pixels so that a
        // large font fits its row, the rows being 21 pixels apart. The real size is given in
        // brackets.
        label->setFont(ScreenFont(font.name, kWindowFontPixels, font.style));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ToQColor(font.color));
        label->setPalette(palette);
        std::string text = font.name + " [" + std::to_string(font.Size()) + "]";
        // Cutting before the conversion is exact, since a character is one byte here. A 40-byte
        // name with " [10]" makes 45 bytes and stays whole; a 47-byte one makes 52 and loses "0]".
        if (text.size() > kFontLabelLimit) text.resize(kFontLabelLimit);
        label->setText(FromCp1250(text));
        FitLabel(label);
    }
}

// Hides the window whatever follows. True means that the host took the foreground; an unset
// callback counts as failure.
bool SettingsWindow::LeaveSettings() {
    hide();
    return context_.activateHost && context_.activateHost();
}

// Rejecting ends the exec call running in EditFontSet, which then finds Confirmed() false and
// saves nothing.
void SettingsWindow::CancelFontEditor() {
    if (fontEditor_->isVisible()) fontEditor_->reject();
}

// Activation also comes when the user returns from another window, so FormActivate must stand
// being run repeatedly.
bool SettingsWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(event);
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred on the first showing alone; after that the window keeps the place the user gave it.
    if (!placed_) {
        placed_ = true;
        CentreOnScreen(this);
    }
    // A window can be shown without being activated, so the loading and the focus are seen to here
    // as well.
    FormActivate();
}

// Loads the record and the font set when nothing has done so yet, with an empty job name, for
// which no job file is read. Once a set is loaded, a further activation just moves the focus.
void SettingsWindow::FormActivate() {
    if (!context_.fontSet.loaded) {
        context_.readSettingsRecord(std::string());
        LoadFontSet(context_.fontSet, context_.programDir, context_.settingsRecord.FontSetName);
        ShowPrinterInfo();
    }
    exitButton_->setFocus();
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
    // The program ends with its window only when the host cannot take the focus back.
    if (LeaveSettings()) {
        // LeaveSettings has already hidden the window. Ignoring the event keeps it from being
        // closed on top of that, and OpenSettings can show it again.
        event->ignore();
        return;
    }
    event->accept();
    if (context_.endProgram) context_.endProgram();
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
    // ExitButton is the default and the cancel button: Return (where no other button takes it)
    // and Escape both leave.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // Goes through the button's own handler, so Escape hides the window but does not end
            // the program, even when the host cannot be activated.
            exitButton_->click();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

// Graphic elements and banners have no current name and would fall through to the font set's, so
// ask HasCurrentNameItem first. The reference points into the settings record and follows it when
// another job is read.
const std::string& SettingsWindow::CurrentName(MenuKind kind) const {
    switch (kind) {
        case MenuKind::Header:
            return context_.settingsRecord.HeaderName;
        case MenuKind::Footer:
            return context_.settingsRecord.FooterName;
        default:
            return context_.settingsRecord.FontSetName;
    }
}

// Builds the menu afresh on each press, so it reflects the files now in the program directory. An
// item that stands for an existing name carries that name as data; the creation item carries none,
// and MenuItemClick tells them apart by this.
void SettingsWindow::ShowDefinitionMenu(MenuKind kind, QAbstractButton* button) {
    // Remembered because the chosen item runs later, when the kind is no longer at hand as an
    // argument.
    menuKind_ = kind;
    // Pressed buttons come after the previous menu has closed and run its item.
    delete menu_;
    auto* menu = new QMenu(this);
    menu_ = menu;
    menu->setObjectName("HeadPopupMenu");

    if (HasCurrentNameItem(kind)) {
        const std::string& name = CurrentName(kind);
        QAction* current =
            menu->addAction(MenuText(CurrentNameItemText(kind, name, context_.edition)));
        // The name travels as raw code page 1250 bytes, since the item's text is composed for
        // display. Even an empty QByteArray makes a valid QVariant, so an empty current name is
        // not mistaken for the creation item.
        current->setData(QByteArray::fromStdString(name));
        menu->addSeparator();
    }
    QAction* create = menu->addAction(MenuText(CreationItemText(kind)));
    if (context_.edition == Edition::Full) {
        menu->setDefaultAction(create);
        QFont bold = create->font();
        bold.setBold(true);
        create->setFont(bold);
    }
    menu->addSeparator();
    for (const std::string& file : ListDefinitionFiles(context_.programDir, kind)) {
        QAction* item = menu->addAction(MenuText(FileItemText(file, context_.edition)));
        item->setData(QByteArray::fromStdString(file.substr(0, kDefinitionNameLimit)));
    }

    // The chosen item runs once the menu has closed.
    connect(menu, &QMenu::triggered, this, [this](QAction* item) {
        // The data is copied out now, so the delayed call does not depend on the action, which is
        // destroyed together with its menu.
        const QVariant itemData = item->data();
        std::optional<std::string> name;
        if (itemData.isValid()) name = itemData.toByteArray().toStdString();
        // A zero timer fires once control is back in the event loop. With the window as its
        // context object, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this, name] { MenuItemClick(name); });
    });
    // The corner is that of the frame, whereas the button's position counts from the client area,
    // so the offset has to span the title bar too. For FontButton in the full layout the menu
    // opens 370 - 4 = 366 pixels right of the corner and 13 + 2 * 28 + 8 = 77 below it.
    const QPoint window = frameGeometry().topLeft();
    menu->popup(
        QPoint(window.x() + button->x() - 4, window.y() + button->y() + 2 * button->height() + 8));
}

// A missing item means a new definition: the name is asked for, and cancelling that dialog ends
// the command. Font sets go to the editor in this window, the other kinds to the designer.
void SettingsWindow::MenuItemClick(const std::optional<std::string>& item) {
    std::string name;
    if (item) {
        name = *item;
    } else {
        const std::optional<std::string> asked = AskNewName(menuKind_);
        if (!asked) return;
        name = *asked;
    }
    if (menuKind_ == MenuKind::FontSet) {
        EditFontSet(name);
        return;
    }
    DesignerContext designer;
    designer.edition = context_.edition;
    designer.programDir = context_.programDir;
    // Read at the time of the call, so the designer gets the widths of the printer selected now.
    designer.pageWidthMm = context_.pageSizeMm().width;
    designer.printerPageWidth = context_.printers.PageWidth();
    designer.notifier = &context_.notifier;
    designer.pictures = context_.pictures;
    designer.fonts = &context_.fontCatalog;
    // The cast needs MenuKind and DefinitionKind to agree in their values. Font sets, value 3,
    // have already returned above and do not reach it.
    OpenDesigner(this, static_cast<DefinitionKind>(static_cast<int>(menuKind_)), name, designer);
}

// Asks until the name passes every check or the user cancels, which gives nullopt. A refusal shows
// its message and starts over with an empty field. The result is trimmed and in code page 1250.
std::optional<std::string> SettingsWindow::AskNewName(MenuKind kind) {
    const QString caption = FromCp1250(NewNameCaption(kind, context_.edition));
    for (;;) {
        const std::optional<QString> entry = nameForm_->Ask(caption);
        if (!entry) return std::nullopt;
        const QString text = entry->trimmed();
        if (text.isEmpty()) {
            context_.notifier.Show(Notifier::Kind::Information,
                                   "Zadejte n\xE1zev nov\xE9ho souboru.");
            continue;
        }
        // Empty when the text has a character that code page 1250 cannot hold. That is tested
        // before the checks below dereference it.
        const std::optional<std::string> name = ToCp1250(text);
        // Trimming removes white space at the ends only, so a tab or line break inside the text is
        // caught here.
        const bool control =
            std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
        if (!name || control) {
            context_.notifier.Show(Notifier::Kind::Information,
                                   "N\xE1zev obsahuje znaky, kter\xE9 v n\xE1zvu souboru nelze "
                                   "pou\x9E\xEDt.\rZadejte jin\xFD n\xE1zev.");
            continue;
        }
        // File names on disk are UTF-8, so the check is made on that form. It keeps the path built
        // from the name inside the program directory.
        if (!IsPlainFileName(Cp1250ToUtf8(*name))) {
            context_.notifier.Show(Notifier::Kind::Information,
                                   "N\xE1zev nesm\xED obsahovat znak / a nesm\xED to b\xFDt jen "
                                   "te\xE8ka nebo dv\xEC te\xE8ky.\rZadejte jin\xFD n\xE1zev.");
            continue;
        }
        if (NameExists(kind, *name)) {
            context_.notifier.Show(Notifier::Kind::Information,
                                   "Soubor s t\xEDmto n\xE1zvem ji\x9E existuje.\rZadejte jin\xFD "
                                   "n\xE1zev.");
            continue;
        }
        return name;
    }
}

bool SettingsWindow::NameExists(MenuKind kind, const std::string& name) const {
    // As the readers find files: in any letter case, and in the older format too, whose file
    // the designer would open under the same name.
    for (const char* extension : {NewFileExtension(kind), OldFileExtension(kind)}) {
        // A kind without an older format gives null here.
        if (!extension) continue;
        const std::string path = ResolveInDir(context_.programDir, Cp1250ToUtf8(name) + extension);
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link also counts as a taken name. An
        // error other than "not found" gives a different type as well, and the name is then
        // refused rather than risked.
        if (std::filesystem::symlink_status(path, ec).type() !=
            std::filesystem::file_type::not_found)
            return true;
    }
    return false;
}

// Takes a font set through load, edit and save. The flag and the two signals enclose the whole
// run, the error message included, and there is no early return, so FontEditorClosed follows
// FontEditorOpened on both branches.
void SettingsWindow::EditFontSet(const std::string& name) {
    fontEditing_ = true;
    emit FontEditorOpened();
    const std::string path = FontSetPath(context_.programDir, name);
    std::error_code ec;
    // A set without a file is no error: it is a new one, and the editor opens on what LoadFontSet
    // provides for it.
    const bool present = !path.empty() && std::filesystem::exists(path, ec);
    // A set that is there but cannot be read is not replaced by the defaults.
    if (present && (!FileExists(path) || !ReadFileBytes(path, 1))) {
        context_.notifier.Show(Notifier::Kind::Error, "Sadu p\xEDsem \"" + name +
                                                          "\" nelze na\xE8\xEDst ze souboru\r" +
                                                          Utf8ToCp1250(path) + ".");
    } else {
        // Must come before exec, because the editor fills its panels from the shared buffer when
        // it is shown.
        LoadFontSet(context_.fontSet, context_.programDir, name);
        const char* caption = context_.edition == Edition::Full ? "Nastaven\xED p\xEDsma  ["
                                                                : "Nastaven\xED p\xEDsma [";
        fontEditor_->setWindowTitle(FromCp1250(caption + name + "]"));
        fontEditor_->exec();
        // By now the editor has written the panels into the buffer, so the buffer is what gets
        // saved.
        if (fontEditor_->Confirmed()) {
            const bool saved = SaveFontSet(context_.fontSet.buffer, context_.programDir, name).ok();
            if (!saved) {
                // A new set has no path yet; the message then names the file it would have had.
                const std::string file =
                    path.empty() ? context_.programDir + Cp1250ToUtf8(name) + ".FON" : path;
                context_.notifier.Show(
                    Notifier::Kind::Error,
                    "Sadu p\xEDsem \"" + name + "\" se nepoda\xF8ilo ulo\x9Eit do souboru\r" +
                        Utf8ToCp1250(file) + ".\rP\xF9vodn\xED soubor z\xF9stal beze zm\xECny.");
            }
            // The window shows the settings record's set; an unsaved edit is not kept either.
            if (!saved || name != context_.settingsRecord.FontSetName)
                LoadFontSet(context_.fontSet, context_.programDir,
                            context_.settingsRecord.FontSetName);
            // Editing set B while the record names A saves B and reloads A, so the labels show A
            // again. After editing A itself they show the fonts just saved.
            ShowFontLabels();
        }
    }
    fontEditing_ = false;
    emit FontEditorClosed();
}

// Lets the user change the printer and its options but not the orientation. Cancelling returns at
// once, with the labels left as they are.
void SettingsWindow::SpeedButton1Click() {
    Printers& printers = context_.printers;
    const Orientation before = printers.GetOrientation();
    if (!context_.printerDialog.Run(this)) return;
    if (printers.GetOrientation() != before) {
        // Put back on whichever printer is current after the dialog, so the orientation shown
        // before also holds for a newly chosen printer; the other choices are kept.
        printers.SetOrientation(before);
        context_.notifier.Show(
            Notifier::Kind::Information,
            context_.edition == Edition::Full
                ? "Nastaven\xED orientace str\xE1nky prov\xE1"
                  "d\xECjte p\xF8\xEDmo v Molitovi\rve "
                  "funkci Tiskov\xFD manager / Nastaven\xED tisk\xE1ren / Orientace str\xE1nky."
                : "Nastaven\xED orientace str\xE1nky prov\xE1"
                  "d\xECjte p\xF8\xEDmo v programu "
                  "Molit\rve funkci Tiskov\xFD manager / Nastaven\xED tisk\xE1ren / Orientace "
                  "str\xE1nky.");
    }
    // Needed even when the orientation was put back, since the printer or its paper size may have
    // changed.
    ShowPrinterInfo();
}

}  // namespace tisk
