#pragma once

#include <QDialog>
#include <string>

#include "canvas/canvas.h"
#include "core/edition.h"
#include "definitions/definition.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace tisk {

class FontCatalog;
class Notifier;
class UpDownArrows;

// The text dialog: a text object's text, font and alignment.
class TETForm : public QDialog {
    Q_OBJECT

  public:
    TETForm(Edition edition, FontCatalog* fonts, Notifier* notifier, QWidget* parent = nullptr);

    // The caller fills the text field (code page 1250, with its alignment mark) and gives the
    // font to start from, then runs the dialog; true on OK.
    void SetText(const std::string& text);
    void SetStartFont(const Font& font);
    bool RunTextDialog(bool isNew);

    // After OK: the visible text, the sample's font (its colour the window text colour) and the
    // alignment (always left in the classic edition).
    std::string Text() const;
    const Font& SampleFont() const { return sample_; }
    TextAlignment Alignment() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormActivate();
    void SetPriklad();

    Edition edition_;
    FontCatalog* fonts_;
    Notifier* notifier_;
    bool isNew_ = true;
    bool activating_ = false;
    Font sample_;

    QLineEdit* edit1_;
    QListWidget* listFont_;
    QListWidget* listRez_;
    QLineEdit* edit2_;
    UpDownArrows* upDown1_;
    QCheckBox* checkBox1_;
    QCheckBox* checkBox2_;
    QGroupBox* alignGroup_;
    QRadioButton* radioLeft_;
    QRadioButton* radioRight_;
    QRadioButton* radioCenter_;
    QLabel* label1_;
};

}  // namespace tisk
