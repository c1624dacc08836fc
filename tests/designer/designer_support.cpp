/*
 * Starts one QApplication per process on Qt's offscreen platform, with four screens of different
 * size and dpi, finds a screen by name and writes a two-coloured bitmap for the picture tests. The
 * screen file and the environment have to be ready before the application is constructed, because
 * the platform reads them then. The screens stand side by side, each starting where the last ends:
 * 0, 1280, 1920 and 3520.
 */
#include "designer_support.h"

#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace tisk::test {

void EnsureWidgetsApp() {
    if (QApplication::instance()) return;
    // One file a process, as tests run in parallel; the platform reads it once, at start.
    const std::string config = (std::filesystem::temp_directory_path() /
                                ("tisk-screens-" + std::to_string(getpid()) + ".json"))
                                   .string();
    // The temporary stream closes at the end of this statement, so the file is complete when Qt
    // reads it.
    std::ofstream(config) << R"({"screens": [
        {"name": "wide", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96},
        {"name": "narrow", "x": 1280, "y": 0, "width": 640, "height": 480, "logicalDpi": 96},
        {"name": "design", "x": 1920, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 120},
        {"name": "small120", "x": 3520, "y": 0, "width": 680, "height": 500, "logicalDpi": 120}
    ]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    setenv("TISK_UNATTENDED", "1", 1);
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "tisk-designer-test";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends; the tests share it.
    new QApplication(argc, argv);
    std::remove(config.c_str());
}

QScreen* ScreenNamed(const QString& name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name) return s;
    // An unknown name gives the primary screen, not an error.
    return QGuiApplication::primaryScreen();
}

void WriteBmp(const std::string& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x1A, 0x3F, 0x8C));
    // Squares of 4 x 4 pixels alternate: (0, 0) keeps the fill, (4, 0) gets the second colour, (4,
    // 4) the fill again.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x / 4 + y / 4) % 2) image.setPixel(x, y, qRgb(0xF2, 0xA9, 0x1E));
    image.save(QString::fromStdString(path), "BMP");
}

}  // namespace tisk::test
