#include "qt_app.h"

#include <QGuiApplication>
#include <cstdlib>

void EnsureQtApp() {
    if (QGuiApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "tisk-test";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends; tests share it.
    new QGuiApplication(argc, argv);
}
