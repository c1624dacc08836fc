#pragma once

#include <QDialog>
#include <cstddef>
#include <memory>
#include <string>

#include "canvas/canvas.h"
#include "definitions/definition.h"
#include "definitions/draw_object.h"
#include "definitions/edit_model.h"
#include "designer/designer.h"
#include "designer/tool_icons.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStatusBar;
class QToolButton;

namespace tisk {

class ColorGrid;
class DesignSurface;
class FontCatalog;
class Notifier;
class PictureLoader;
class TETForm;
class TLForm;
class UpDownArrows;

// The designer window: one graphic definition drawn, edited and saved with the mouse and the
// keyboard. Control names are those the tests and the users' habits know (ButtonArrow, Image,
// StatusBar1, ...).
class THForm : public QDialog {
    Q_OBJECT

  public:
    explicit THForm(const DesignerContext& context, QWidget* parent = nullptr);
    ~THForm() override;

    // Loads the definition afresh and sets the captions; the caller then shows the window.
    void OpenDesigner(DefinitionKind kind, const std::string& name);

    const GraphicDefinition& Definition() const { return definition_; }
    // Position of the current object from 1; 0 for none.
    std::size_t CurrentObject() const { return editor_.current; }
    // 0 selection, else the object type that the next press places.
    int Tool() const { return tool_; }
    TETForm* TextForm() const { return textForm_; }
    TLForm* LenForm() const { return lenForm_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The close box and Esc: closes only when the close query allows it.
    void reject() override;

  private:
    // Window creation and layout.
    int Scaled(double designPixels) const;
    QToolButton* MakeButton(const char* name, ToolIcon icon, const char* hint, bool checkable);
    void BuildToolbar();
    void LayoutToolbarRight();
    void FormActivate();
    void UpdateDesignerLayout();

    // Drawing.
    DrawTarget Target();
    void ImagePaint(QPainter& painter);
    void DrawMeasured(TPaintObj& obj);
    int VisibleTextWidth(const TPaintObj& obj);
    void Repaint();
    void ShowFrame();

    // Tools and buttons.
    void ButtonArrowClick();
    void SetTool(int tool, QToolButton* button);
    void ButtonBmpClick();
    void ButtonTxtClick(bool edit);
    void ButtonVpredClick();
    void ButtonVzadClick();
    void ButtonDelClick();
    void ButtonClearClick();
    void ButtonLenClick();
    void ButtonNoColClick();
    void ColorGrid1Change(Color colour);
    void SpinEdit1Change();
    void UpDownObjChanging();

    // Mouse and keys.
    void ImageMouseDown(int x, int y);
    void ImageMouseMove(int x, int y);
    void ImageMouseUp(int x, int y);
    void ImageDblClick();
    bool FormKeyDown(int key, bool fromSizeField);

    // Object controls and status.
    void ShowObjectControls();
    void ShowObjectInfo();
    void RefreshObjectCount();

    bool Save();
    bool FormCloseQuery();

    DesignerContext context_;
    std::unique_ptr<Notifier> ownNotifier_;
    std::unique_ptr<PictureLoader> ownPictures_;
    std::unique_ptr<FontCatalog> ownFonts_;
    Notifier* notifier_ = nullptr;
    PictureLoader* pictures_ = nullptr;

    GraphicDefinition definition_;
    DefinitionEditor editor_;
    double scale_ = 1;     // the 120 dpi rule: screen dpi / 120
    int resolution_ = 96;  // dots per inch of the surface, for text
    int clientWidth_ = 0;  // fixed while the window lives, so UnitsPerMm stays
    int pageWidthMm_ = 0;

    // The state of the surface's canvas, kept across paints: a new line takes the last pen, a
    // new text dialog starts from the last font.
    Pen surfacePen_;
    Brush surfaceBrush_;
    Font surfaceFont_;

    int tool_ = 0;
    bool dragging_ = false, drawing_ = false, moved_ = false;
    int lastX_ = 0, lastY_ = 0;
    bool doubleClickPending_ = false;
    bool fillingControls_ = false;
    bool askSizePending_ = false;
    std::string picturePath_;  // code page 1250, placed by the next press
    std::string pendingText_;  // with its mark, placed by the next press
    Font pendingFont_;

    QWidget* toolbar_ = nullptr;
    QButtonGroup* tools_ = nullptr;
    QToolButton* buttonArrow_ = nullptr;
    QToolButton* buttonBmp_ = nullptr;
    QToolButton* buttonTxt_ = nullptr;
    QToolButton* buttonTxt2_ = nullptr;
    QToolButton* buttonLine_ = nullptr;
    QToolButton* buttonRect_ = nullptr;
    QToolButton* buttonRectR_ = nullptr;
    QToolButton* buttonCircle_ = nullptr;
    QToolButton* buttonVpred_ = nullptr;
    QToolButton* buttonVzad_ = nullptr;
    UpDownArrows* upDownObj_ = nullptr;
    QToolButton* buttonDel_ = nullptr;
    QToolButton* buttonClear_ = nullptr;
    QToolButton* buttonLen_ = nullptr;
    QLabel* label1_ = nullptr;
    QLineEdit* spinEdit1_ = nullptr;
    UpDownArrows* upDown1_ = nullptr;
    QToolButton* buttonNoCol_ = nullptr;
    ColorGrid* colorGrid1_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    DesignSurface* surface_ = nullptr;
    QStatusBar* statusBar1_ = nullptr;
    QLabel* panels_[4] = {};
    TETForm* textForm_ = nullptr;
    TLForm* lenForm_ = nullptr;
};

}  // namespace tisk
