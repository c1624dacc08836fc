#include "designer/len_form.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "designer/dialog_buttons.h"
#include "platform/qt_text.h"

namespace tisk {
namespace {

// A group with a 4-character field and its unit.
QLineEdit* AddField(QGroupBox* group) {
    auto* edit = new QLineEdit(QStringLiteral("0"), group);
    edit->setMaxLength(4);
    edit->setAlignment(Qt::AlignRight);
    // Room for five zeros, one more than the field accepts, plus 12 pixels.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(edit);
    layout->addWidget(new QLabel(QStringLiteral("[cm]"), group));
    layout->addStretch();
    return edit;
}

}  // namespace

TLForm::TLForm(QWidget* parent) : QDialog(parent) {
    setObjectName("LenForm");
    auto* heightGroup = new QGroupBox(FromCp1250("V\xFD\x9Aka"), this);
    heightGroup->setObjectName("GroupHeight");
    edit1_ = AddField(heightGroup);
    edit1_->setObjectName("Edit1");
    widthGroup_ = new QGroupBox(FromCp1250("\x8A\xED\xF8ka"), this);
    widthGroup_->setObjectName("GroupWidth");
    edit2_ = AddField(widthGroup_);
    edit2_->setObjectName("Edit2");

    auto* fields = new QHBoxLayout;
    fields->addWidget(heightGroup);
    fields->addWidget(widthGroup_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(OkCancelRow(this));
    titleRoom_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addItem(titleRoom_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TLForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowTitleChange) return;
    // A window manager writes the title in a bold face of about the window's size, beside the
    // window's icon and up to three buttons as tall as the title bar. The dialog is made at
    // least that wide, so that a title longer than the fields is not cut.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int bar = metrics.height() + 6;
    titleRoom_->changeSize(metrics.horizontalAdvance(windowTitle()) + 4 * bar, 0,
                           QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout()->invalidate();
}

}  // namespace tisk
