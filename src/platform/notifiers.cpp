/*
 * Chooses how messages reach the user: modal Qt boxes, or lines on stderr. The choice is made from
 * the environment and the application object at the moment of the call, so a QApplication must
 * already exist to get boxes. Box texts arrive in code page 1250 and are converted first.
 */
#include "platform/notifiers.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

#include "core/cp1250.h"

namespace tisk {
namespace {

// Each CR becomes one LF, so "a\rb" shows on two lines.
QString BoxText(const std::string& text) {
    QString s = QString::fromStdString(Cp1250ToUtf8(text));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

class MessageBoxNotifier : public Notifier {
  public:
    void Show(Kind kind, const std::string& text) override {
        // Critical remains for a kind that none of the tests below matches.
        QMessageBox::Icon icon = QMessageBox::Critical;
        if (kind == Kind::Warning) icon = QMessageBox::Warning;
        if (kind == Kind::Information) icon = QMessageBox::Information;
        if (kind == Kind::Question) icon = QMessageBox::Question;
        QMessageBox box(icon, QApplication::applicationDisplayName(), BoxText(text),
                        QMessageBox::Ok);
        box.exec();
    }
    Answer Ask(const std::string& text, bool withCancel) override {
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
        if (withCancel) buttons |= QMessageBox::Cancel;
        QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(),
                        BoxText(text), buttons);
        box.setDefaultButton(QMessageBox::Yes);
        // Without a Cancel button Qt treats No as the escape button, so closing the box answers
        // No; with one, closing it answers Cancel.
        switch (box.exec()) {
            case QMessageBox::Yes:
                return Answer::Yes;
            case QMessageBox::No:
                return Answer::No;
            default:
                return Answer::Cancel;
        }
    }
    void Warn(const std::string& text) override { WriteWarningLine("tisk", text); }
    void BringToFront() override {
        // Does nothing when no window of this application is active.
        if (QWidget* w = QApplication::activeWindow()) {
            w->raise();
            w->activateWindow();
        }
    }
};

}  // namespace

// Both values must match exactly: TISK_UNATTENDED=true does not count, and the platform name then
// decides.
bool IsUnattended() {
    const char* unattended = std::getenv("TISK_UNATTENDED");
    if (unattended && std::strcmp(unattended, "1") == 0) return true;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform && std::strcmp(platform, "offscreen") == 0;
}

// The cast also gives null when no application object exists yet, which selects stderr.
std::unique_ptr<Notifier> MakeNotifier() {
    // Boxes need a widget application; anything else reports on stderr.
    if (IsUnattended() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return MakeStderrNotifier("tisk");
    return MakeMessageBoxNotifier();
}

std::unique_ptr<Notifier> MakeMessageBoxNotifier() {
    return std::make_unique<MessageBoxNotifier>();
}

}  // namespace tisk
