#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;

namespace tisk {

// The name dialog: one field for the name of a new definition or font set. Its caller sets the
// caption and checks the name.
class TNForm : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kNameLimit = 30;

    explicit TNForm(QWidget* parent = nullptr);

    QLineEdit* Edit1() const { return edit1_; }
    // Shows the dialog modally with `caption` and an empty, focused field; the text on OK,
    // nullopt when cancelled.
    std::optional<QString> Ask(const QString& caption);

  private:
    QLineEdit* edit1_ = nullptr;
};

}  // namespace tisk
