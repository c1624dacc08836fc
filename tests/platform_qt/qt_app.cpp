/*
 * Gives the Qt tests one shared application object and a way to run a shell command for its
 * output.
 */
#include "qt_app.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

void EnsureQtApp() {
    if (QGuiApplication::instance()) return;
    // Overwrite flag 0: a platform already set in the environment wins over offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "tisk-test";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends; tests share it.
    new QGuiApplication(argc, argv);
}

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}
