#pragma once

class QDialog;
class QHBoxLayout;

namespace tisk {

// The "OK" button (Button1, the default; accepts the dialog) and the "Storno" button (Button2;
// rejects it), in a row that keeps them to its right, for the dialog's layout to take.
QHBoxLayout* OkCancelRow(QDialog* dialog);

}  // namespace tisk
