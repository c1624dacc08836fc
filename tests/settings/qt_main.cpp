// The main of the window tests: a QApplication on the offscreen platform with Qt's Czech texts,
// and a private CUPS scheduler so that the window has printers to show.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "cups_environment.h"
#include "settings/czech_translation.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TISK_UNATTENDED", "1", 1);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new tisk::test::CupsEnvironment);
    QApplication app(argc, argv);
    tisk::InstallCzechTranslation();
    return RUN_ALL_TESTS();
}
