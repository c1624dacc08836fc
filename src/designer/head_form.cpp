/*
 * Runs the window in which a definition is edited: toolbar, surface and keyboard events become
 * calls on editor_, which works on the definition_ held here. A command typically changes the
 * objects through editor_, calls Repaint to draw them and replace the selection frame, then
 * ShowObjectControls to bring the toolbar and status bar into line. The pen, brush and font left
 * by one drawing are kept in surfacePen_, surfaceBrush_ and surfaceFont_; the next drawing starts
 * from them and a new line or shape takes its pen width there. OpenDesigner loads the definition,
 * and showing the window then places the right-hand controls and selects the arrow tool.
 */
#include "designer/head_form.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "canvas/notifier.h"
#include "canvas/picture_loader.h"
#include "core/cp1250.h"
#include "designer/color_grid.h"
#include "designer/design_surface.h"
#include "designer/len_form.h"
#include "designer/text_form.h"
#include "designer/up_down.h"
#include "fonts/font_catalog.h"
#include "pictures/pictures.h"
#include "platform/notifiers.h"
#include "platform/qt_canvas.h"
#include "platform/qt_text.h"
#include "platform/window_system.h"

namespace tisk {
namespace {

// The window was laid out for screens of this many dots per inch.
constexpr double kDesignDpi = 120;

// Toolbar geometry at the design resolution.
constexpr int kToolbarHeight = 36;
constexpr int kButtonSize = 28;
constexpr int kButtonTop = 4;
// The step from one button to the next is one unit more than the button size, which leaves a thin
// gap between neighbours.
constexpr int kButtonStep = 29;
constexpr int kGroupGap = 8;
// Smallest widths of the status panels from left to right: pointer position, definition size,
// object count and object information. The last is a minimum, since that panel stretches over the
// rest of the bar.
constexpr int kStatusPanels[] = {115, 185, 105, 50};
// A window narrower than this shows the colours in two rows.
constexpr int kNarrowWindow = 700;

// Records whether the last picture asked for could be decoded, so that a picture the designer
// cannot show gets a placeholder instead of nothing.
class TrackingPictures : public PictureLoader {
  public:
    // The inner loader is borrowed, not owned, and may be null; every load then fails, so pictures
    // get placeholders.
    explicit TrackingPictures(PictureLoader* inner) : inner_(inner) {}
    PicturePtr Load(const std::string& path) override {
        PicturePtr picture = inner_ ? inner_->Load(path) : nullptr;
        failed = !picture;
        return picture;
    }
    // Holds the result of the latest Load until someone clears it. ImagePaint clears it before
    // each object, so that a picture does not take over the result of the one before.
    bool failed = false;

  private:
    PictureLoader* inner_;
};

// A grey frame with a cross and the file name where a picture cannot be shown (a file that
// cannot be decoded, a picture whose file went away). The canvas state is left as it was.
void DrawPlaceholder(Canvas& canvas, const TPaintObj& obj) {
    // The whole state is saved because ImagePaint hands the canvas's final pen, brush and font on
    // to later drawings and new objects; the placeholder's greys and small font must not get
    // there.
    const Pen pen = canvas.pen;
    const Brush brush = canvas.brush;
    const Font font = canvas.font;
    // The corners may be stored in either order, so they are sorted first. The frame is at least
    // 16 units each way: a picture never measured, with X1 = X2 = 40, is framed from 40 to 56.
    const int left = std::min(obj.X1, obj.X2), top = std::min(obj.Y1, obj.Y2);
    const int right = std::max(std::max(obj.X1, obj.X2), left + 16);
    const int bottom = std::max(std::max(obj.Y1, obj.Y2), top + 16);
    canvas.pen = Pen{Hex(0x8A8A8A), 1, PenStyle::Dot};
    canvas.brush = Brush{Hex(0xF3F3F3), BrushStyle::Solid};
    canvas.Rectangle(left, top, right, bottom);
    canvas.pen = Pen{Hex(0xC4C4C4), 1, PenStyle::Solid};
    canvas.Line(left, top, right, bottom);
    canvas.Line(left, bottom, right, top);
    // Either kind of slash ends the folder part. A path without one is shown whole.
    const std::size_t slash = obj.Text.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? obj.Text : obj.Text.substr(slash + 1);
    canvas.font.name = "Arial";
    canvas.font.SetSize(7);
    canvas.font.style = 0;
    canvas.font.color = Hex(0x5A5A5A);
    canvas.brush.style = BrushStyle::Clear;
    // The name is left out rather than cut when it does not fit with its margins. In the smallest
    // frame, 16 units wide, it may take 10 units.
    if (canvas.TextWidth(name) <= right - left - 6 && canvas.TextHeight(name) <= bottom - top - 4)
        canvas.TextOut(left + 3, top + 2, name);
    canvas.pen = pen;
    canvas.brush = brush;
    canvas.font = font;
}

// QRect counts both corner points as inside, so a Rect from 10 to 20 becomes 11 wide. The surface
// takes that one off again when it draws the line.
QRect ToQRect(const Rect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

}  // namespace

// Later steps build on earlier ones: the services are settled before the dialogs receive them, and
// scale_ and clientWidth_ are known before any control is sized. The definition itself is loaded
// later, by OpenDesigner.
THForm::THForm(const DesignerContext& context, QWidget* parent)
    : QDialog(parent), context_(context), editor_(definition_, context.edition) {
    setObjectName("HeadForm");
    setFocusPolicy(Qt::StrongFocus);
    setSizeGripEnabled(false);

    notifier_ = context_.notifier;
    // A service the caller leaves out is created and owned here; one the caller supplies is
    // borrowed and has to outlive the window.
    if (!notifier_) {
        ownNotifier_ = MakeNotifier();
        notifier_ = ownNotifier_.get();
    }
    pictures_ = context_.pictures;
    if (!pictures_) {
        ownPictures_ = MakePictureLoader();
        pictures_ = ownPictures_.get();
    }
    // The catalogue is put back into context_ itself, because the text dialog is given
    // context_.fonts further down.
    if (!context_.fonts) {
        ownFonts_ = MakeSystemFontCatalog();
        context_.fonts = ownFonts_.get();
    }
    // A printer that reports no width would leave no scale; the width of an A4 page serves.
    pageWidthMm_ = context_.pageWidthMm > 0 ? context_.pageWidthMm : 210;

    definition_.edition = context_.edition;
    definition_.programDir = context_.programDir;
    // The definition reports through these callbacks when it needs a new layout, a size or a
    // warning. They capture this window, which holds the definition as a member, so they are not
    // called after it has gone.
    definition_.updateLayout = [this] { UpdateDesignerLayout(); };
    // A size question that comes before the window is shown, as it can while OpenDesigner loads,
    // is only noted. showEvent asks it once there is a window for the dialog to stand over.
    definition_.askSize = [this] {
        if (isVisible())
            ButtonLenClick();
        else
            askSizePending_ = true;
    };
    definition_.warn = [this](const std::string& message) {
        notifier_->Show(Notifier::Kind::Warning, message);
    };

    // FormCreate: as wide as the screen; controls scaled from the design resolution.
    QScreen* screen =
        parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    setScreen(screen);
    scale_ = screen->logicalDotsPerInch() / kDesignDpi;
    resolution_ = qRound(screen->logicalDotsPerInch());
    // The full available width stands for the printable page width. UpdateDesignerLayout derives
    // the units per millimetre from it, so it fixes the scale of all drawing, not just the
    // window's width.
    clientWidth_ = screen->availableGeometry().width();

    surfaceFont_.pixelsPerInch = resolution_;
    surfaceFont_.name = "Arial";
    surfaceFont_.SetSize(8);
    surfaceFont_.charset = 238;
    surfaceFont_.color = kWindowTextColor;
    // New texts take pendingFont_, while surfaceFont_ changes with whatever is drawn. The two are
    // equal only to begin with.
    pendingFont_ = surfaceFont_;

    BuildToolbar();

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("ImageArea");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_->setWidgetResizable(false);
    // The area is as tall as the window leaves it, down to nothing for a definition of height 0.
    scroll_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    surface_ = new DesignSurface;
    surface_->drawContent = [this](QPainter& painter) { ImagePaint(painter); };
    surface_->onPress = [this](int x, int y) { ImageMouseDown(x, y); };
    surface_->onMove = [this](int x, int y) { ImageMouseMove(x, y); };
    surface_->onRelease = [this](int x, int y) { ImageMouseUp(x, y); };
    // The position is not needed: the first press of the double click has already selected the
    // object under the pointer.
    surface_->onDoubleClick = [this](int, int) { ImageDblClick(); };
    surface_->setFixedSize(clientWidth_, 0);
    scroll_->setWidget(surface_);

    statusBar1_ = new QStatusBar(this);
    statusBar1_->setObjectName("StatusBar1");
    statusBar1_->setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(statusBar1_);
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        panels_[i]->setTextFormat(Qt::PlainText);
        statusBar1_->addWidget(panels_[i], i < 3 ? 0 : 1);
    }
    // The panels have their widths at the design resolution, or what the longest text they show
    // needs in the font of this screen.
    const char* const widest[] = {" 000.0 : 000.0 mm", "Velikost gr.prvku: 00.0x00.0 cm",
                                  "Objekt\xF9: 000/000", ""};
    // The larger of two widths wins: the scaled design width, or the sample text plus frame and
    // margin. The sample of the last panel is empty, so its design width normally decides.
    for (int i = 0; i < 4; ++i) {
        const int needed = panels_[i]->fontMetrics().horizontalAdvance(FromCp1250(widest[i])) +
                           2 * panels_[i]->frameWidth() + Scaled(8);
        const int panelWidth = std::max(Scaled(kStatusPanels[i]), needed);
        if (i < 3)
            panels_[i]->setFixedWidth(panelWidth);
        else
            panels_[i]->setMinimumWidth(panelWidth);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar_);
    layout->addWidget(scroll_, 1);
    layout->addWidget(statusBar1_);

    // Both dialogs are children of this window and are reused, so each opening has to fill in
    // their fields anew.
    textForm_ = new TETForm(context_.edition, context_.fonts, notifier_, this);
    lenForm_ = new TLForm(this);
}

THForm::~THForm() = default;

// Turns a length of the 120 dpi design into pixels of this screen, rounded to the nearest. At 96
// dpi scale_ is 0.8, so a button of 28 becomes 22 (22.4 rounded).
int THForm::Scaled(double designPixels) const {
    return qRound(designPixels * scale_);
}

// Makes a toolbar button of the standard size but leaves its place to BuildToolbar. The hint is in
// code page 1250 and may be null for no tooltip. Buttons take no focus, so a click does not by
// itself draw the keyboard away from the window.
QToolButton* THForm::MakeButton(const char* name, ToolIcon icon, const char* hint, bool checkable) {
    auto* button = new QToolButton(toolbar_);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(checkable);
    const int size = Scaled(kButtonSize);
    button->setFixedSize(size, size);
    const int iconSize = Scaled(20);
    button->setIcon(MakeToolIcon(icon, iconSize, devicePixelRatioF()));
    button->setIconSize(QSize(iconSize, iconSize));
    if (hint) button->setToolTip(FromCp1250(hint));
    return button;
}

// Creates the controls, places the left part and connects everything. It needs scale_ set. The
// right part is only created here, because its place depends on the window width and is worked out
// in LayoutToolbarRight.
void THForm::BuildToolbar() {
    toolbar_ = new QWidget(this);
    toolbar_->setObjectName("ToolBar");
    toolbar_->setFixedHeight(Scaled(kToolbarHeight));
    toolbar_->setAutoFillBackground(true);

    buttonArrow_ = MakeButton("ButtonArrow", ToolIcon::Arrow, nullptr, true);
    buttonBmp_ = MakeButton("ButtonBmp", ToolIcon::Picture, "Vlo\x9Eit obr\xE1zek", true);
    buttonTxt_ =
        MakeButton("ButtonTxt", ToolIcon::NewText, "Zad\xE1v\xE1n\xED nov\xE9ho textu", true);
    buttonTxt2_ = MakeButton("ButtonTxt2", ToolIcon::EditText, "Oprava textu", false);
    // The caption is split after \xE8 because a hex escape takes in every hex digit that follows:
    // written in one piece, the "a" of "ar" would become part of the character code. The other
    // split captions have the same reason.
    buttonLine_ = MakeButton("ButtonLine", ToolIcon::Line,
                             "Kreslen\xED \xE8"
                             "ar",
                             true);
    buttonRect_ = MakeButton("ButtonRect", ToolIcon::Rectangle,
                             "R\xE1me\xE8"
                             "ek",
                             true);
    buttonRectR_ = MakeButton("ButtonRectR", ToolIcon::RoundRectangle,
                              "Kulat\xFD r\xE1me\xE8"
                              "ek",
                              true);
    buttonCircle_ = MakeButton("ButtonCircle", ToolIcon::Ellipse, "Kru\x9Enice nebo elipsa", true);
    buttonVpred_ = MakeButton("ButtonVpred", ToolIcon::Forward,
                              "Posun objektu vp\xF8"
                              "ed",
                              false);
    buttonVzad_ = MakeButton("ButtonVzad", ToolIcon::Backward, "Posun objektu vzad", false);
    upDownObj_ = new UpDownArrows(toolbar_);
    upDownObj_->setObjectName("UpDownObj");
    upDownObj_->setToolTip(
        FromCp1250("Dal\x9A\xED / p\xF8"
                   "edchoz\xED objekt"));
    // The range is a harmless start for an empty list; ShowObjectControls sets it to the number of
    // objects. With wrapping on, stepping past the last object leads back to the first.
    upDownObj_->SetWrap(true);
    upDownObj_->SetRange(1, 1);
    buttonDel_ = MakeButton("ButtonDel", ToolIcon::Delete, "Smazat objekt", false);
    buttonClear_ = MakeButton("ButtonClear", ToolIcon::Clear,
                              "Smazat v\x9A"
                              "e",
                              false);
    buttonLen_ = MakeButton("ButtonLen", ToolIcon::Size, nullptr, false);

    // The exclusive group unchecks the old tool whenever another is checked, so SetTool and
    // ButtonArrowClick only check their own button. The edit-text button stays outside, as it is a
    // command and not a tool.
    tools_ = new QButtonGroup(this);
    tools_->setExclusive(true);
    for (QToolButton* b : {buttonArrow_, buttonBmp_, buttonTxt_, buttonLine_, buttonRect_,
                           buttonRectR_, buttonCircle_})
        tools_->addButton(b);
    buttonArrow_->setChecked(true);

    // The left part: tools, then the object buttons, then the size button.
    const int top = Scaled(kButtonTop);
    // x runs from left to right as the next free position; each loop places a control and moves x
    // on by its step.
    int x = Scaled(4);
    for (QToolButton* b : {buttonArrow_, buttonBmp_, buttonTxt_, buttonTxt2_, buttonLine_,
                           buttonRect_, buttonRectR_, buttonCircle_}) {
        b->move(x, top);
        x += Scaled(kButtonStep);
    }
    x += Scaled(kGroupGap);
    for (QWidget* w : {static_cast<QWidget*>(buttonVpred_), static_cast<QWidget*>(buttonVzad_),
                       static_cast<QWidget*>(upDownObj_), static_cast<QWidget*>(buttonDel_),
                       static_cast<QWidget*>(buttonClear_)}) {
        // The arrows are narrower than a button and have no size of their own yet, so they get a
        // full geometry and a smaller step.
        if (w == upDownObj_) {
            upDownObj_->setGeometry(x, top, Scaled(16), Scaled(kButtonSize));
            x += Scaled(17);
        } else {
            w->move(x, top);
            x += Scaled(kButtonStep);
        }
    }
    x += Scaled(kGroupGap);
    buttonLen_->move(x, top);
    // Thin rules between the groups of buttons.
    for (QWidget* after :
         {static_cast<QWidget*>(buttonCircle_), static_cast<QWidget*>(buttonClear_)}) {
        auto* rule = new QFrame(toolbar_);
        rule->setFrameShape(QFrame::VLine);
        rule->setFrameShadow(QFrame::Sunken);
        rule->setGeometry(after->geometry().right() + Scaled(kGroupGap) / 2, top + Scaled(3), 2,
                          Scaled(kButtonSize - 6));
    }

    // The right part; FormActivate places it.
    label1_ = new QLabel(FromCp1250("Velikost"), toolbar_);
    label1_->setObjectName("Label1");
    spinEdit1_ = new QLineEdit(toolbar_);
    spinEdit1_->setObjectName("SpinEdit1");
    // Four characters at most, which is also the width LayoutToolbarRight measures for the field.
    spinEdit1_->setMaxLength(4);
    spinEdit1_->setAlignment(Qt::AlignRight);
    spinEdit1_->setFocusPolicy(Qt::ClickFocus);
    // Lets eventFilter see Up, Down, Esc and F2 before the field handles them.
    spinEdit1_->installEventFilter(this);
    upDown1_ = new UpDownArrows(toolbar_);
    upDown1_->setObjectName("UpDown1");
    buttonNoCol_ = new QToolButton(toolbar_);
    buttonNoCol_->setObjectName("ButtonNoCol");
    buttonNoCol_->setToolTip(
        FromCp1250("Pr\xF9hledn\xE9 (\x9E\xE1"
                   "dn\xE1 barva)"));
    buttonNoCol_->setCheckable(true);
    buttonNoCol_->setFocusPolicy(Qt::NoFocus);
    QFont bold = buttonNoCol_->font();
    bold.setBold(true);
    buttonNoCol_->setFont(bold);
    colorGrid1_ = new ColorGrid(toolbar_);

    // The buttons are connected by clicked, which setChecked does not emit. The handlers can
    // therefore set button states themselves without being called again.
    connect(buttonArrow_, &QToolButton::clicked, this, [this] { ButtonArrowClick(); });
    connect(buttonBmp_, &QToolButton::clicked, this, [this] { ButtonBmpClick(); });
    connect(buttonTxt_, &QToolButton::clicked, this, [this] { ButtonTxtClick(false); });
    connect(buttonTxt2_, &QToolButton::clicked, this, [this] { ButtonTxtClick(true); });
    connect(buttonLine_, &QToolButton::clicked, this,
            [this] { SetTool(kLineObject, buttonLine_); });
    connect(buttonRect_, &QToolButton::clicked, this,
            [this] { SetTool(kRectangleObject, buttonRect_); });
    connect(buttonRectR_, &QToolButton::clicked, this,
            [this] { SetTool(kRoundRectObject, buttonRectR_); });
    connect(buttonCircle_, &QToolButton::clicked, this,
            [this] { SetTool(kEllipseObject, buttonCircle_); });
    connect(buttonVpred_, &QToolButton::clicked, this, [this] { ButtonVpredClick(); });
    connect(buttonVzad_, &QToolButton::clicked, this, [this] { ButtonVzadClick(); });
    connect(upDownObj_, &UpDownArrows::Changing, this, [this] { UpDownObjChanging(); });
    connect(buttonDel_, &QToolButton::clicked, this, [this] { ButtonDelClick(); });
    connect(buttonClear_, &QToolButton::clicked, this, [this] { ButtonClearClick(); });
    connect(buttonLen_, &QToolButton::clicked, this, [this] { ButtonLenClick(); });
    connect(buttonNoCol_, &QToolButton::clicked, this, [this] { ButtonNoColClick(); });
    connect(colorGrid1_, &ColorGrid::ColourChosen, this,
            [this](Color colour) { ColorGrid1Change(colour); });
    // textChanged also comes when the program sets the text. That is wanted for the arrows, whose
    // new value is applied this way, and is held off by fillingControls_ while ShowObjectControls
    // fills the field.
    connect(spinEdit1_, &QLineEdit::textChanged, this, [this] { SpinEdit1Change(); });
    // Typing may leave a value beyond the range in the field; once typing ends it shows the
    // value that was applied.
    connect(spinEdit1_, &QLineEdit::editingFinished, this, [this] {
        if (editor_.Current()) ShowObjectControls();
    });
    // The typed number becomes the arrows' position, clamped to their range, so that they go on
    // from what the field shows. A text that is no number leaves the position as it was.
    connect(upDown1_, &UpDownArrows::Changing, this, [this] {
        if (const auto typed = ParseSizeField(spinEdit1_->text().toStdString()))
            upDown1_->SetPosition(static_cast<int>(
                std::clamp<long long>(*typed, upDown1_->Minimum(), upDown1_->Maximum())));
    });
    // The arrows only write the text; SpinEdit1Change then applies it, so typing and stepping take
    // the same path to the object.
    connect(upDown1_, &UpDownArrows::Changed, this,
            [this](int position) { spinEdit1_->setText(QString::number(position)); });
}

// Places the controls from the right edge leftwards: colours, no-colour button, arrows, field,
// label. Each takes its x from the one placed before, so the order of the blocks matters.
void THForm::LayoutToolbarRight() {
    const int height = toolbar_->height();
    int gap;
    if (clientWidth_ < kNarrowWindow) {
        colorGrid1_->SetRows(2);
        colorGrid1_->resize(Scaled(120), Scaled(28));
        colorGrid1_->move(0, Scaled(kButtonTop));
        gap = Scaled(8);
    } else {
        colorGrid1_->SetRows(1);
        colorGrid1_->resize(Scaled(240), Scaled(20));
        colorGrid1_->move(0, (height - colorGrid1_->height()) / 2);
        gap = Scaled(20);
    }
    // Now that the grid has its size, it is moved to the right margin; the height chosen in the
    // branch above is kept.
    colorGrid1_->move(clientWidth_ - Scaled(7) - colorGrid1_->width(), colorGrid1_->y());
    const int noCol = Scaled(22);
    buttonNoCol_->setGeometry(colorGrid1_->x() - Scaled(4) - noCol, (height - noCol) / 2, noCol,
                              noCol);
    const int arrows = Scaled(26);
    upDown1_->setGeometry(buttonNoCol_->x() - gap - Scaled(16), (height - arrows) / 2, Scaled(16),
                          arrows);
    const int fieldWidth =
        spinEdit1_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + Scaled(12);
    const int fieldHeight = Scaled(24);
    spinEdit1_->setGeometry(upDown1_->x() - 1 - fieldWidth, (height - fieldHeight) / 2, fieldWidth,
                            fieldHeight);
    label1_->adjustSize();
    label1_->move(spinEdit1_->x() - Scaled(8) - label1_->width(), (height - label1_->height()) / 2);
}

// Resets the editing state and loads the definition. DesignMode has to be on before the load,
// since UpdateDesignerLayout returns at once without it and the surface would keep its height of
// 0.
void THForm::OpenDesigner(DefinitionKind kind, const std::string& name) {
    definition_.DesignMode = true;
    definition_.kind = kind;
    editor_.current = 0;
    definition_.Modified = false;
    tool_ = 0;
    // Marks left by an earlier session would make the first press or move act on objects of
    // another definition.
    dragging_ = drawing_ = moved_ = doubleClickPending_ = false;
    surface_->SetFrame(std::nullopt);
    definition_.LoadDefinition(name);
    setWindowTitle(FromCp1250(DesignerCaption(kind, definition_.DefinitionName, context_.edition)));
    buttonLen_->setToolTip(FromCp1250(TextsOfKind(kind).sizeHint));
    ShowObjectControls();
    Repaint();
}

void THForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. They must not reset the tool or ask for the size again.
    if (event->spontaneous()) return;
    FormActivate();
    if (askSizePending_) {
        askSizePending_ = false;
        // The dialog is opened from the event loop, after this event has been handled, because it
        // is modal and would otherwise block inside the showing of the window.
        QTimer::singleShot(0, this, [this] { ButtonLenClick(); });
    }
}

void THForm::FormActivate() {
    ButtonArrowClick();
    ShowObjectControls();
    LayoutToolbarRight();
    doubleClickPending_ = false;
}

// Fits the scale, surface and window to the definition's size. A client width of 1920 and a page
// of 210 mm give about 9.14 units a millimetre. UnitsPerMm has to be set first, because CmToUnits
// is meant to convert with the new scale.
void THForm::UpdateDesignerLayout() {
    if (!definition_.DesignMode) return;
    definition_.UnitsPerMm = static_cast<double>(clientWidth_) / pageWidthMm_;
    const int height = std::max(0, definition_.CmToUnits(definition_.DefinitionHeight));
    int width = clientWidth_;
    // A graphic element has a width of its own, with 4 units to spare; the other kinds fill the
    // whole window width.
    if (definition_.kind == DefinitionKind::GraphicElement)
        width = std::max(0, definition_.CmToUnits(definition_.DefinitionWidth) + 4);
    surface_->setFixedSize(width, height);

    // The surface gets exactly its height; the window frame comes on top. A window that would
    // not fit on the screen scrolls the surface instead.
    const QRect available = screen()->availableGeometry();
    // The difference between outer and inner size is what the title bar and borders take; it is
    // kept free when the height is limited.
    const QSize frame = frameGeometry().size() - geometry().size();
    // For example, bars of 60 and a surface of 1200 ask for 1260; with 1040 available and a frame
    // of 30 the window gets 1010, and the scroll area takes the shortage.
    int client = toolbar_->height() + height + statusBar1_->sizeHint().height();
    client = std::min(client, available.height() - frame.height());
    setFixedSize(clientWidth_, client);
    CentreOnScreen(this);
    panels_[1]->setText(FromCp1250(DefinitionSizeText(definition_)));
}

// Collects what drawing an object needs, built anew for each use so that it has the current
// UnitsPerMm. It carries the plain picture loader, which ImagePaint replaces with its tracking
// one.
DrawTarget THForm::Target() {
    DrawTarget target;
    target.edition = context_.edition;
    target.designMode = true;
    target.unitsPerMm = definition_.UnitsPerMm;
    target.centringWidth = clientWidth_;
    target.pictures = pictures_;
    target.surfaceWidth = clientWidth_;
    target.printerPageWidth = context_.printerPageWidth;
    return target;
}

// Draws the objects in list order, so later ones cover earlier ones. The canvas starts with the
// state the last drawing left and its final state is stored again, which makes the outcome depend
// on the order of calls and not on the objects alone.
void THForm::ImagePaint(QPainter& painter) {
    QtCanvas canvas(&painter, resolution_);
    canvas.pen = surfacePen_;
    canvas.brush = surfaceBrush_;
    canvas.font = surfaceFont_;
    TrackingPictures tracked(pictures_);
    DrawTarget target = Target();
    target.pictures = &tracked;
    for (const auto& obj : definition_.objects) {
        tracked.failed = false;
        DrawObject(target, canvas, *obj, false);
        // The placeholder comes straight after its own object, so objects further on in the list
        // still cover it.
        if (obj->ObjType == kPictureObject && tracked.failed) DrawPlaceholder(canvas, *obj);
    }
    surfacePen_ = canvas.pen;
    surfaceBrush_ = canvas.brush;
    surfaceFont_ = canvas.font;
}

// Runs the drawing of one object in measuring mode, on an image of one pixel. The canvas state is
// stored back as in ImagePaint. Callers do this before Repaint, which takes the selection frame
// from the object.
void THForm::DrawMeasured(TPaintObj& obj) {
    // The measure pass only records sizes; the repaint that follows shows the object.
    QImage scratch(1, 1, QImage::Format_RGB32);
    // Declared after the image so that it is destroyed first; a painter must not outlive the image
    // it paints on.
    QPainter painter(&scratch);
    QtCanvas canvas(&painter, resolution_);
    canvas.pen = surfacePen_;
    canvas.brush = surfaceBrush_;
    canvas.font = surfaceFont_;
    DrawObject(Target(), canvas, obj, true);
    surfacePen_ = canvas.pen;
    surfaceBrush_ = canvas.brush;
    surfaceFont_ = canvas.font;
}

// Measures on a canvas of its own and, unlike DrawMeasured, leaves the surface's pen, brush and
// font alone.
int THForm::VisibleTextWidth(const TPaintObj& obj) {
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    QtCanvas canvas(&painter, resolution_);
    return TextObjectWidth(canvas, obj, context_.edition);
}

// Invalidate draws the content before it returns, so the stored pen, brush and font are up to date
// for whatever the caller does next. The frame is set afterwards and painted over the image.
void THForm::Repaint() {
    surface_->Invalidate();
    ShowFrame();
}

// Moves the frame without drawing the content again, which is enough while an object is being
// dragged. With no current object the frame is removed.
void THForm::ShowFrame() {
    const TPaintObj* obj = editor_.Current();
    surface_->SetFrame(obj ? std::optional<QRect>(ToQRect(SelectionFrame(*obj))) : std::nullopt);
}

// Returns to selecting, tool 0. Most commands end here, also when cancelled, because clicking a
// tool button has already checked it. Taking the focus brings the arrow keys and Delete back from
// the size field to the window.
void THForm::ButtonArrowClick() {
    tool_ = 0;
    surface_->setCursor(Qt::ArrowCursor);
    buttonArrow_->setChecked(true);
    setFocus();
}

// Arms a tool for the next press on the surface; the value is the object type that ImageMouseDown
// will create.
void THForm::SetTool(int tool, QToolButton* button) {
    tool_ = tool;
    surface_->setCursor(Qt::CrossCursor);
    button->setChecked(true);
}

// Picks and tests the file first and arms the picture tool only when it can be used. Nothing is
// added to the definition until the user presses on the surface.
void THForm::ButtonBmpClick() {
    QFileDialog dialog(this, FromCp1250("Vlo\x9Eit obr\xE1zek"),
                       QString::fromStdString(context_.programDir));
    dialog.setObjectName("OpenPictureDialog");
    // Qt's own dialog is needed because its inner widgets are looked up by name below; in a native
    // dialog they would not be what the user sees. If a widget is not found, that adjustment is
    // just skipped.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The dialog reads its masks from blank-separated patterns; the captions are shown as the
    // users know them, with their semicolons.
    static const char* const kCaptions[] = {
        "Obr\xE1zky (*.jpg; *.jpeg; *.bmp; *.ico; *.emf; *.wmf)",
        "Obr\xE1zky JPEG (*.jpg; *.jpeg)",
        "Bitmapy (*.bmp)",
        "Ikony (*.ico)",
        "Enhanced Metafiles (*.emf)",
        "Metafiles (*.wmf)",
    };
    QStringList filters;
    for (const char* caption : kCaptions) filters << FromCp1250(caption).remove(QLatin1Char(';'));
    dialog.setNameFilters(filters);
    if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < types->count() && i < 6; ++i)
            types->setItemText(i, FromCp1250(kCaptions[i]));
    // The size, type and date of a file shown whole; the name takes the rest of the list.
    if (auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = files->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        ButtonArrowClick();
        return;
    }
    const QString chosen = dialog.selectedFiles().front();
    // The definition keeps the path in code page 1250. The lossy form serves only for the refusal
    // text, since a path without an exact form is turned down.
    const std::optional<std::string> exact = ToCp1250(chosen);
    const std::string path = exact ? *exact : ToCp1250Lossy(chosen);
    std::string refusal;
    // The first test that fails gives the message: characters outside the code page, then the
    // length, then a trial load. The load uses the path as chosen, not the converted one.
    if (!exact)
        refusal = "Cesta k obr\xE1zku \"" + path +
                  "\" obsahuje znaky, kter\xE9 definice neum\xED ulo\x9Eit.";
    else if (path.size() > kTextCapacity)
        refusal = "Cesta k obr\xE1zku \"" + path + "\" je del\x9A\xED ne\x9E 200 znak\xF9.";
    else if (!pictures_->Load(chosen.toStdString()))
        refusal = "Obr\xE1zek \"" + path +
                  "\" nelze na\xE8\xEDst: form\xE1t souboru tu nen\xED podporov\xE1n nebo je "
                  "soubor po\x9Akozen.";
    if (!refusal.empty()) {
        notifier_->Show(Notifier::Kind::Warning, refusal + "\rObr\xE1zek nelze vlo\x9Eit.");
        ButtonArrowClick();
        return;
    }
    picturePath_ = path;
    SetTool(kPictureObject, buttonBmp_);
}

// Serves two buttons: a new text is kept until the next press places it, an edit goes to the
// current text object at once.
void THForm::ButtonTxtClick(bool edit) {
    TPaintObj* obj = editor_.Current();
    if (edit) {
        if (!obj || obj->ObjType != kTextObject) return;
        textForm_->SetText(obj->Text);
        // The object's own look becomes the font the dialog starts with. The size is clamped
        // first, so a stored size of 0 opens as 1.
        surfaceFont_.color = obj->Colour;
        surfaceFont_.name = obj->FontName;
        surfaceFont_.SetSize(
            static_cast<int>(std::clamp<std::int32_t>(obj->FontSize, 1, kMaxFontPoints)));
        surfaceFont_.style = obj->FontStyle;
        surfaceFont_.charset = obj->Charset;
    } else {
        textForm_->SetText({});
    }
    textForm_->SetStartFont(surfaceFont_);
    if (!textForm_->RunTextDialog(!edit)) {
        ButtonArrowClick();
        return;
    }
    definition_.Modified = true;
    surfaceFont_ = textForm_->SampleFont();
    // The alignment is stored as a mark inside the text. In the Full edition emptiness is
    // therefore judged by the visible part, or a lone mark would count as a text.
    const std::string text = TextWithMark(textForm_->Text(), textForm_->Alignment());
    const bool empty = (context_.edition == Edition::Full ? VisibleText(text) : text).empty();
    if (!edit) {
        if (empty) {
            ButtonArrowClick();
            return;
        }
        pendingText_ = text;
        pendingFont_ = surfaceFont_;
        SetTool(kTextObject, buttonTxt_);
        return;
    }
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    QtCanvas measure(&painter, resolution_);
    // An edit hands even an empty text to the editor. The measuring canvas is separate from the
    // surface, so measuring leaves the stored drawing state alone.
    editor_.ApplyTextEdit(text, surfaceFont_, measure);
    Repaint();
    ShowObjectControls();
    ButtonArrowClick();
}

// The buttons are refreshed even when nothing moved, since whether an object can go further
// depends on its place in the list.
void THForm::ButtonVpredClick() {
    if (editor_.MoveForward()) Repaint();
    RefreshObjectCount();
    ButtonArrowClick();
}

void THForm::ButtonVzadClick() {
    if (editor_.MoveBackward()) Repaint();
    RefreshObjectCount();
    ButtonArrowClick();
}

void THForm::ButtonDelClick() {
    if (editor_.DeleteCurrent()) {
        Repaint();
        ShowObjectControls();
    }
    ButtonArrowClick();
}

void THForm::ButtonClearClick() {
    // An empty definition is not worth a question, so the count is tested first and the dialog is
    // not shown.
    if (editor_.Count() > 0 &&
        notifier_->Ask(ClearQuestion(definition_.kind)) == Notifier::Answer::Yes) {
        editor_.ClearAll();
        Repaint();
        ShowObjectControls();
    }
    ButtonArrowClick();
}

// Asks for the size in centimetres. The width is filled in even when its group is hidden, because
// both fields are parsed on return and the untouched width then goes back as it was shown.
void THForm::ButtonLenClick() {
    lenForm_->setWindowTitle(FromCp1250(TextsOfKind(definition_.kind).sizeDialogCaption));
    lenForm_->Edit1()->setText(
        QString::fromStdString(FormatOneDecimal(definition_.DefinitionHeight)));
    lenForm_->Edit2()->setText(
        QString::fromStdString(FormatOneDecimal(definition_.DefinitionWidth)));
    lenForm_->WidthGroup()->setVisible(definition_.kind == DefinitionKind::GraphicElement);
    lenForm_->Edit1()->setFocus();
    lenForm_->Edit1()->selectAll();
    if (lenForm_->exec() == QDialog::Accepted) {
        const std::string heightText = ToCp1250Lossy(lenForm_->Edit1()->text());
        const std::string widthText = ToCp1250Lossy(lenForm_->Edit2()->text());
        const std::optional<double> height = ParseCentimetres(heightText);
        const std::optional<double> width = ParseCentimetres(widthText);
        if (!height || !width) {
            // One message is enough: it quotes the height if that is unreadable, otherwise the
            // width. Neither value is applied.
            notifier_->Show(Notifier::Kind::Error, "\"" + (height ? widthText : heightText) +
                                                       "\" nen\xED \xE8\xEDslo v centimetrech.");
        } else if (editor_.SetDefinitionSize(*height, *width)) {
            // The layout comes first, because the repaint needs the new surface size and scale.
            UpdateDesignerLayout();
            Repaint();
        }
    }
    ButtonArrowClick();
}

// A click on a checkable button toggles it, so it is checked again here; a second click keeps "no
// colour" instead of seeming to turn it off.
void THForm::ButtonNoColClick() {
    buttonNoCol_->setText(QStringLiteral("X"));
    buttonNoCol_->setChecked(true);
    colorGrid1_->MarkNone();
    if (editor_.RemoveColour()) Repaint();
}

void THForm::ColorGrid1Change(Color colour) {
    buttonNoCol_->setText(QString());
    buttonNoCol_->setChecked(false);
    if (editor_.SetColour(colour)) Repaint();
}

// Applies each edit of the field as it is typed. Changes made while the controls are being filled
// are ignored, or selecting an object would write its own size back to it.
void THForm::SpinEdit1Change() {
    if (fillingControls_ || !editor_.Current()) return;
    const std::string typed = ToCp1250Lossy(spinEdit1_->text());
    const std::optional<long long> value = ParseSizeField(typed);
    if (!value) {
        notifier_->Show(Notifier::Kind::Error, "\"" + typed + "\" nen\xED cel\xE9 \xE8\xEDslo.");
        return;
    }
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    QtCanvas measure(&painter, resolution_);
    if (!editor_.ApplySizeField(*value, measure)) return;
    // The arrows follow the value the object really took. The text is left alone so that it does
    // not change under the user's fingers; editingFinished corrects it later.
    upDown1_->SetPosition(SizeFieldValue(*editor_.Current()));
    Repaint();
    ShowObjectInfo();
}

void THForm::UpDownObjChanging() {
    // Stepping works only with the arrow tool; with another tool armed it would change the
    // selection in the middle of placing an object.
    if (tool_ != 0 || editor_.Count() == 0) return;
    upDownObj_->SetPosition(static_cast<int>(editor_.SelectShown(upDownObj_->Position())));
    Repaint();
    ButtonArrowClick();
    ShowObjectControls();
}

// With a tool armed, a press creates an object: pictures and texts are finished at once, lines and
// shapes wait for the release. With the arrow tool it selects the object under the pointer and
// starts a drag.
void THForm::ImageMouseDown(int x, int y) {
    dragging_ = drawing_ = moved_ = false;
    // The surface reports a double click first and its second press afterwards. This is that
    // press, and it must not start a drag or place anything.
    if (doubleClickPending_) {
        doubleClickPending_ = false;
        return;
    }
    if (tool_ != 0) {
        definition_.Modified = true;
        surface_->SetFrame(std::nullopt);
        auto created = std::make_unique<TPaintObj>();
        // Both corners start at the press; measuring or the release moves the second one.
        created->X1 = created->X2 = x;
        created->Y1 = created->Y2 = y;
        created->ObjType = static_cast<std::uint8_t>(tool_);
        switch (tool_) {
            case kPictureObject: {
                created->Text = picturePath_.substr(0, kTextCapacity);
                created->ScalePercent = 100;
                TPaintObj& obj = editor_.Append(std::move(created));
                // Measured before the repaint, so that the selection frame drawn with it fits the
                // new object.
                DrawMeasured(obj);
                Repaint();
                ButtonArrowClick();
                ShowObjectControls();
                return;
            }
            case kTextObject: {
                created->FontName = pendingFont_.name.substr(0, kFontNameCapacity);
                created->FontSize = pendingFont_.Size();
                created->FontStyle = pendingFont_.style;
                created->Charset = pendingFont_.charset;
                created->Colour = pendingFont_.color;
                created->Text = pendingText_;
                TPaintObj& obj = editor_.Append(std::move(created));
                if (context_.edition == Edition::Full &&
                    AlignmentOf(obj.Text) == TextAlignment::Right) {
                    // A right-aligned text ends at the pointer instead of starting there: a press
                    // at 300 with a text 80 wide gives X1 = 220 and X2 = 300. This has to be set
                    // before the object is measured.
                    obj.X2 = x;
                    obj.X1 = x - VisibleTextWidth(obj);
                }
                DrawMeasured(obj);
                Repaint();
                ButtonArrowClick();
                ShowObjectControls();
                return;
            }
            case kLineObject:
                // A line takes the pen colour left by the last drawing, so it usually continues
                // the look of what was drawn before it.
                created->Colour = surfacePen_.color;
                break;
            default:
                created->Colour = kWhite;
                break;
        }
        // The width also comes from the last drawing, held between 1 and 20: a pen of 0 gives 1,
        // one of 35 gives 20.
        created->PenWidth = static_cast<std::uint16_t>(std::clamp(surfacePen_.width, 1, 20));
        // There is no repaint yet, because both corners still coincide. Until the release the
        // object is shown only as the rubber band.
        editor_.Append(std::move(created));
        drawing_ = true;
        setFocus();
        return;
    }
    setFocus();
    const std::size_t before = editor_.current;
    // Objects are counted from 1 here and 0 means none, so a press on empty ground clears the
    // selection.
    editor_.current = editor_.ObjectAt(x, y);
    if (editor_.current != 0) {
        dragging_ = true;
        lastX_ = x;
        lastY_ = y;
    }
    // A press on the object already selected changes nothing to see, but the drag set up above
    // still starts.
    if (editor_.current != before) {
        Repaint();
        ShowObjectControls();
    }
}

// While dragging, the object moves by the distance since the last event, so 100 to 107 moves it by
// 7. Only its frame follows; the content is drawn again on release, which keeps dragging quick.
void THForm::ImageMouseMove(int x, int y) {
    if (editor_.Current() && dragging_ && (x != lastX_ || y != lastY_)) {
        editor_.MoveCurrentBy(x - lastX_, y - lastY_);
        ShowFrame();
        moved_ = true;
        lastX_ = x;
        lastY_ = y;
    } else if (drawing_ && !definition_.objects.empty()) {
        // The object being drawn is the last in the list, where the press appended it. The band is
        // sorted, since the pointer may go up or left: from 200 to 150 it spans 150 to 200.
        const TPaintObj& obj = *definition_.objects.back();
        surface_->SetFrame(QRect(QPoint(std::min(obj.X1, x), std::min(obj.Y1, y)),
                                 QPoint(std::max(obj.X1, x), std::max(obj.Y1, y))));
    }
    panels_[0]->setText(FromCp1250(editor_.PositionText(x, y)));
    if (dragging_) ShowObjectInfo();
}

// Ends a drag with the repaint that the moves put off, or gives a new line or shape its second
// corner. The tool stays armed after a shape, so several can be drawn in a row.
void THForm::ImageMouseUp(int x, int y) {
    if (moved_) Repaint();
    if (drawing_ && !definition_.objects.empty()) {
        TPaintObj& obj = *definition_.objects.back();
        // The corner is stored as it is, even when it lies left of or above the first, so a line
        // keeps its slope.
        obj.X2 = x;
        obj.Y2 = y;
        DrawMeasured(obj);
        Repaint();
        ShowObjectControls();
    }
    dragging_ = drawing_ = moved_ = false;
}

void THForm::ImageDblClick() {
    const TPaintObj* obj = editor_.Current();
    if (!obj) return;
    // Set only when an object is selected. On empty ground the press that follows is handled as an
    // ordinary one.
    doubleClickPending_ = true;
    if (obj->ObjType == kTextObject) ButtonTxtClick(true);
}

// Returns whether the key was used; an unused key goes on to the widget it was meant for. Keys
// typed in the size field reach here with fromSizeField set, so editing the number does not move
// or delete the object.
bool THForm::FormKeyDown(int key, bool fromSizeField) {
    switch (key) {
        case Qt::Key_Escape:
            // Esc goes back one step at a time: first out of the field or the tool, and only then
            // out of the window.
            if (fromSizeField || tool_ != 0)
                ButtonArrowClick();
            else
                close();
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            if (fromSizeField || !editor_.Current()) return false;
            const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
            const int dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
            // One key press moves the object by one surface unit, finer than is easy with the
            // mouse.
            editor_.MoveCurrentBy(dx, dy);
            Repaint();
            ShowObjectInfo();
            return true;
        }
        case Qt::Key_Delete:
            if (fromSizeField) return false;
            // With a tool armed, Delete is swallowed without deleting anything.
            if (tool_ == 0) ButtonDelClick();
            return true;
        case Qt::Key_F2:
            Save();
            return true;
        default:
            return false;
    }
}

void THForm::keyPressEvent(QKeyEvent* event) {
    // A key the size field did not use comes here too; it still counts as the field's.
    const bool fromSizeField = focusWidget() == spinEdit1_;
    // Keys the window does not use go to QWidget, not QDialog, whose Esc would close at once.
    if (!FormKeyDown(event->key(), fromSizeField)) QWidget::keyPressEvent(event);
}

bool THForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == spinEdit1_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Up and Down step the field as its arrows do; Left, Right and Delete edit the text.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Stepping ends in the field's textChanged, so the key changes the object as a click
            // on the arrows does.
            upDown1_->Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
        // Handled here before the field sees them. Other keys fall through, so digits and the
        // editing keys work as usual.
        if (key == Qt::Key_Escape || key == Qt::Key_F2) return FormKeyDown(key, true);
    }
    return QDialog::eventFilter(watched, event);
}

// Brings the toolbar and status bar into line with the current object, to be called after each
// change of selection. The flag keeps SpinEdit1Change from taking the filled-in size for the
// user's typing.
void THForm::ShowObjectControls() {
    fillingControls_ = true;
    label1_->setText(FromCp1250("Velikost"));
    const TPaintObj* obj = editor_.Current();
    // No rule means the object has no size to set; the field, its arrows and the label are then
    // hidden.
    const std::optional<SizeFieldRule> rule =
        obj ? SizeFieldOf(*obj, context_.edition) : std::nullopt;
    if (obj) {
        if (rule) {
            // The range and step go in before the position, so that the position is set within the
            // limits of this object and not of the one before.
            upDown1_->SetRange(rule->minimum, rule->maximum);
            upDown1_->SetStep(rule->step);
            upDown1_->SetPosition(SizeFieldValue(*obj));
            spinEdit1_->setText(QString::number(SizeFieldValue(*obj)));
            label1_->setText(FromCp1250(rule->label));
        }
        // A negative colour stands for none, shown by the X and an empty mark in the grid.
        if (obj->Colour < 0) {
            buttonNoCol_->setText(QStringLiteral("X"));
            buttonNoCol_->setChecked(true);
            colorGrid1_->MarkNone();
        } else {
            buttonNoCol_->setText(QString());
            buttonNoCol_->setChecked(false);
            colorGrid1_->Mark(obj->Colour);
        }
    }
    if (!rule || rule->placeLabel) {
        label1_->adjustSize();
        // The label's right end stays next to the field, so its left edge moves when the caption
        // changes length.
        label1_->move(spinEdit1_->x() - Scaled(8) - label1_->width(), label1_->y());
    }
    ShowObjectInfo();
    const bool field = obj && rule;
    spinEdit1_->setVisible(field);
    upDown1_->setVisible(field);
    label1_->setVisible(field);
    buttonTxt2_->setEnabled(obj && obj->ObjType == kTextObject);
    RefreshObjectCount();
    upDownObj_->setEnabled(editor_.Count() > 0);
    // The upper end is kept at 1 or more, so an empty list still gives a valid range; the arrows
    // are disabled then.
    upDownObj_->SetRange(1, static_cast<int>(std::max<std::size_t>(editor_.Count(), 1)));
    buttonDel_->setEnabled(obj != nullptr);
    // Any way out of this method has to pass here, or later typing in the size field would be
    // ignored.
    fillingControls_ = false;
}

void THForm::ShowObjectInfo() {
    panels_[3]->setText(FromCp1250(editor_.ObjectInfo()));
}

// Whether the object can move forward or back depends on its place and on the number of objects,
// so these are shown together.
void THForm::RefreshObjectCount() {
    buttonVpred_->setEnabled(editor_.CanMoveForward());
    buttonVzad_->setEnabled(editor_.CanMoveBackward());
    panels_[2]->setText(FromCp1250(editor_.ObjectCountText()));
}

// Returns false after telling the user when the file cannot be written. The message names the full
// path, or just the definition's name if the path comes out empty.
bool THForm::Save() {
    if (definition_.SaveDefinition()) return true;
    std::string file = Utf8ToCp1250(definition_.DefinitionPath());
    if (file.empty()) file = definition_.DefinitionName;
    notifier_->Show(Notifier::Kind::Error, "Soubor \"" + file +
                                               "\" nelze zapsat, definice nebyla ulo\x9E"
                                               "ena.");
    return false;
}

// Returns whether the window may close. Any answer other than yes or no keeps it open.
bool THForm::FormCloseQuery() {
    if (!definition_.Modified) return true;
    switch (notifier_->Ask("Chcete ulo\x9Eit proveden\xE9 zm\xECny ?", true)) {
        case Notifier::Answer::Yes:
            // A save that fails keeps the window, so the changes are not lost.
            return Save();
        case Notifier::Answer::No:
            return true;
        default:
            return false;
    }
}

// QDialog sends closing the window through here as well as Esc, so the question about unsaved
// changes is asked in one place. Returning without calling the base class keeps the window open.
void THForm::reject() {
    if (!FormCloseQuery()) return;
    surface_->SetFrame(std::nullopt);
    QDialog::reject();
}

}  // namespace tisk
