#pragma once

// Window tests answer the dialogs that handlers open with exec(): an action is queued before the
// click, and runs once the dialog is up.
#include <QDialog>
#include <functional>

namespace tisk::test {

// Runs `action` on the next modal dialog that opens (not the one open now), of that object name
// when one is given.
void OnNextModal(std::function<void(QDialog*)> action, const char* objectName = nullptr);
// Forgets the actions whose dialogs never opened.
void CancelPendingModals();
// Processes events until `done` holds, for at most five seconds; whether it holds.
bool WaitFor(const std::function<bool()>& done);

}  // namespace tisk::test
