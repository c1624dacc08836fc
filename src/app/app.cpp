#include "app/app.h"

#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "app/main_form.h"
#include "app/session.h"
#include "app/startup.h"
#include "config/directories.h"
#include "core/numbers.h"
#include "core/version.h"
#include "platform/notifiers.h"
#include "platform/pictures.h"
#include "platform/request_server.h"
#include "settings/czech_translation.h"

namespace tisk {

int RunTisk(int argc, char** argv, Edition edition) {
    // The host never passes a single argument, so this one is free for the administrator.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << (edition == Edition::Full ? "tisk " : "tisk-classic ") << kVersion << "\n";
        return 0;
    }
    // The host always passes at least two arguments; anything less is not a start by the host.
    if (argc < 3) return 0;
    const bool cleanupMode = argc > 3 && std::string(argv[3]) == "4";

    // Without a display the program runs unattended on the offscreen platform.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The application title. No display name is set: the platform would append it to every
    // window caption, and the host finds the main window by its caption.
    QApplication::setApplicationName("Molit - Tisk.manager");
    QApplication::setQuitOnLastWindowClosed(false);
    // Message boxes and the print dialog speak Czech.
    InstallCzechTranslation();

    Session session;
    session.edition = edition;
    session.workDir = WorkDirectory();
    const ProgramDirectory programDir = LocateProgramDirectory();
    session.programDir = programDir.path;
    if (const Status prepared = PrepareProgramDirectory(programDir); !prepared)
        std::cerr << "tisk: warning: " << prepared.message() << "\n";
    session.hostWindow = ParseLeadingNumber(argv[2]);
    session.notifier = MakeNotifier();
    session.pictures = MakePictureLoader();
    BindRenderContext(session);

    TMolForm form(session);
    const StartupFiles files = PrepareStartupFiles(session, cleanupMode);

    RequestServer server;
    const Status listening = server.Listen(
        session.workDir + "TMolForm.sock",
        [&form](std::uint32_t code, std::uint32_t wParam, const std::string& payload) {
            form.HandleRequest(code, wParam, payload);
        });
    if (!listening) {
        std::cerr << "tisk: error: " << listening.message() << "\n";
        return 1;
    }
    const int code = QApplication::exec();
    ReleaseStartupFonts(files);
    return code;
}

}  // namespace tisk
