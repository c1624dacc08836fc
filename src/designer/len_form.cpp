/*
 * Builds a small dialog of two fields, a height and a width in centimetres, above an OK and Cancel
 * row. It neither checks nor converts what is typed: the code that runs it fills and reads the
 * fields through the accessors.
 */
#include "designer/len_form.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
    // The window follows its size hint, so it shrinks when the width group is hidden and cannot be
    // resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace tisk
