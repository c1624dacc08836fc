/*
 * Builds the fixed-size name dialog once and runs it modally for each question, handing back the
 * typed text.
 */
#include "settings/name_form.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "settings/screen_text.h"

namespace tisk {

TNForm::TNForm(QWidget* parent) : QDialog(parent) {
    setObjectName("NForm");
    setWindowTitle(FromCp1250("N\xE1zev hlavi\xE8ky"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(ScreenFont("MS Sans Serif", 13));
    setFixedSize(330, 106);

    auto* group = new QGroupBox(this);
    group->setObjectName("GroupBox1");
    group->setGeometry(8, 4, 314, 54);
    edit1_ = new QLineEdit(group);
    edit1_->setObjectName("Edit1");
    // The field itself stops input at the limit, so a longer text cannot reach the caller.
    edit1_->setMaxLength(kNameLimit);
    edit1_->setGeometry(12, 17, 290, 23);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("Button1");
    ok->setGeometry(82, 70, 75, 25);
    // Return in the field confirms the dialog through this button.
    ok->setDefault(true);
    auto* cancel = new QPushButton("Storno", this);
    cancel->setObjectName("Button2");
    cancel->setGeometry(173, 70, 75, 25);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The same dialog object serves repeated questions, so the title and the field are reset before
// each run. The text comes back as typed, blanks included; an empty field confirmed with OK gives
// an empty string, not nullopt.
std::optional<QString> TNForm::Ask(const QString& caption) {
    setWindowTitle(caption);
    edit1_->clear();
    edit1_->setFocus();
    if (exec() != QDialog::Accepted) return std::nullopt;
    return edit1_->text();
}

}  // namespace tisk
