#pragma once

// Pictures of the windows for ./run shots. With TISK_SHOTS_DIR naming a folder, each picture is
// saved there as <name>.png, and a line "<name>.png<TAB><what it shows>" goes into the folder's
// .index, from which the run writes the folder's README.md.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstdlib>
#include <fstream>
#include <string>

namespace tisk::test {

inline void KeepShot(const QImage& picture, const std::string& name, const std::string& shows) {
    ASSERT_FALSE(picture.isNull()) << name;
    const char* dir = std::getenv("TISK_SHOTS_DIR");
    if (!dir || !*dir) return;
    const std::string file = name + ".png";
    EXPECT_TRUE(picture.save(QString::fromStdString(std::string(dir) + "/" + file))) << name;
    std::ofstream(std::string(dir) + "/.index", std::ios::app) << file << '\t' << shows << '\n';
}

}  // namespace tisk::test
