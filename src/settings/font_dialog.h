#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "config/font_set.h"
#include "fonts/font_catalog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace tisk {

class Notifier;

// The font dialog of the font-set editor. Tests replace it.
class FontDialog {
  public:
    virtual ~FontDialog() = default;
    // Shows the dialog preset with `entry`. On OK `entry` takes the choice and the result is
    // true; what the user left alone stays exactly as it was, also a face or a colour that the
    // dialog does not offer.
    virtual bool Choose(QWidget* parent, FontEntry& entry) = 0;
};

// The program's own font dialog over the faces of `catalog`; its messages go to `notifier`.
std::unique_ptr<FontDialog> MakeFontDialog(FontCatalog& catalog, Notifier& notifier);

// The dialog window: a face of the catalog, one of four styles, a size of 2 to 30 points,
// underline, strike-out and one of the 16 standard colours, with a sample.
class FontChoiceDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kMinSize = 2;
    static constexpr int kMaxSize = 30;

    FontChoiceDialog(std::vector<FontFamily> families, Notifier& notifier,
                     QWidget* parent = nullptr);

    void SetEntry(const FontEntry& entry);
    // The preset entry with what the user changed; a newly chosen face has character set 238.
    FontEntry Entry() const;

    // Closes only with a listed face and a size within the limits.
    void accept() override;

  private:
    void FaceEdited(const QString& text);
    void FaceRowChanged(int row);
    void UpdateSample();
    // The catalog face the face field names, letter case ignored; -1 when none.
    int FaceIndex(const QString& text) const;
    std::optional<int> SizeValue() const;

    std::vector<FontFamily> families_;
    Notifier& notifier_;
    FontEntry preset_;
    bool loading_ = false;
    bool faceChanged_ = false;
    bool styleChanged_ = false;
    bool sizeChanged_ = false;
    bool underlineChanged_ = false;
    bool strikeOutChanged_ = false;
    bool colorChanged_ = false;

    QLineEdit* faceEdit_ = nullptr;
    QListWidget* faceList_ = nullptr;
    QListWidget* styleList_ = nullptr;
    QLineEdit* sizeEdit_ = nullptr;
    QListWidget* sizeList_ = nullptr;
    QCheckBox* strikeOut_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QComboBox* color_ = nullptr;
    QLabel* sample_ = nullptr;
};

}  // namespace tisk
