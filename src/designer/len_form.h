#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QSpacerItem;

namespace tisk {

// The size dialog: a definition's height and, for graphic elements, its width in centimetres.
// The designer fills it, shows it and reads it. It is wide enough for its title.
class TLForm : public QDialog {
    Q_OBJECT

  public:
    explicit TLForm(QWidget* parent = nullptr);

    QLineEdit* Edit1() const { return edit1_; }  // height
    QLineEdit* Edit2() const { return edit2_; }  // width
    QGroupBox* WidthGroup() const { return widthGroup_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    QLineEdit* edit1_;
    QLineEdit* edit2_;
    QGroupBox* widthGroup_;
    QSpacerItem* titleRoom_;
};

}  // namespace tisk
