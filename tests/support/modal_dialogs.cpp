/*
 * Answers modal dialogs from timers, since exec() blocks the code that opened the dialog while its
 * event loop still fires them. OnNextModal starts one polling timer per action and lists it in
 * Waiting(), which CancelPendingModals empties. WaitFor instead runs the event loop itself until a
 * condition holds or time runs out.
 */
#include "modal_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <utility>
#include <vector>

namespace tisk::test {

namespace {

// Timers still waiting for their dialog.
std::vector<QPointer<QTimer>>& Waiting() {
    // A QPointer turns null when its timer is deleted, so actions that ran leave null entries here
    // until the next cancel.
    static std::vector<QPointer<QTimer>> timers;
    return timers;
}

}  // namespace

void CancelPendingModals() {
    for (const QPointer<QTimer>& timer : Waiting())
        if (timer) timer->deleteLater();
    Waiting().clear();
}

void OnNextModal(std::function<void(QDialog*)> action, const char* objectName) {
    auto* timer = new QTimer;
    Waiting().push_back(timer);
    timer->setInterval(5);
    auto shared = std::make_shared<std::function<void(QDialog*)>>(std::move(action));
    // The dialog that is open now is not the next one, until it has finished: shown again (a
    // name asked anew), it is.
    auto before = std::make_shared<QPointer<QWidget>>(QApplication::activeModalWidget());
    if (auto* open = qobject_cast<QDialog*>(before->data()))
        QObject::connect(open, &QDialog::finished, timer, [before] { *before = nullptr; });
    const QString name = objectName ? QString::fromLatin1(objectName) : QString();
    QObject::connect(timer, &QTimer::timeout, [timer, shared, before, name] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == *before) return;
        if (!name.isEmpty() && dialog->objectName() != name) return;
        // Stopped before the action runs: the action may process events itself, and a timer still
        // running would then call it again.
        timer->stop();
        timer->deleteLater();
        (*shared)(dialog);
    });
    timer->start();
}

bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

}  // namespace tisk::test
