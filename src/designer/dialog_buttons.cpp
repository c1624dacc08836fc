/*
 * Builds the button row for a dialog: the dialog owns the buttons, while the returned row has no
 * parent until a layout takes it.
 */
#include "designer/dialog_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace tisk {

QHBoxLayout* OkCancelRow(QDialog* dialog) {
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName("Button1");
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Storno"), dialog);
    cancel->setObjectName("Button2");
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    // The stretch ahead of the buttons takes the spare width.
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

}  // namespace tisk
