#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>

#include "designer/head_form.h"
#include "designer_support.h"
#include "test_dir.h"

namespace tisk::test {

// One designer window on a screen of the offscreen platform, with a program directory of its
// own, a notifier that answers as a test says and a fixed list of fonts; driven by real mouse
// and key events.
class DesignerTest : public ::testing::Test {
  protected:
    // The page the designer's printer reports: the surface of the wide screen (1280 pixels) is
    // 6.4 pixels a millimetre.
    static constexpr int kPageWidthMm = 200;

    void SetUp() override;
    void TearDown() override;

    DesignerContext Context(Edition edition);
    THForm& Open(DefinitionKind kind, const std::string& name, Edition edition = Edition::Full,
                 const char* screen = "wide");

    template <class T = QWidget>
    T* Find(const char* name) {
        T* widget = form_->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QWidget* Image() { return Find("Image"); }
    QString Panel(int number);
    void Click(const char* name);
    void ClickAt(QPoint at);
    // Press, two moves and release on the surface.
    void Drag(QPoint from, QPoint to);
    // A line or shape drawn with its tool button, then the selection tool again.
    void Draw(const char* tool, QPoint from, QPoint to);
    // Selects the whole size field and types into it.
    void TypeSize(const QString& text);
    const TPaintObj& Obj(std::size_t position) const;
    std::size_t Count() const;

    // Answers the dialog that opens next: the text dialog with a text and an alignment, the
    // size dialog with a height and a width, the picture dialog with a file.
    void AnswerTextDialog(const QString& text, const char* alignment = "RadioButtonLeft",
                          bool ok = true);
    void AnswerSizeDialog(const QString& height, const QString& width = {}, bool ok = true);
    void AnswerPictureDialog(const std::string& path);

    std::string ProgramFile(const std::string& name) const { return program_.path() + name; }

    TestDir program_;
    KeptMessages notifier_;
    FakeFonts fonts_;
    std::unique_ptr<PictureLoader> pictures_;
    std::unique_ptr<QWidget> parent_;
    std::unique_ptr<THForm> owned_;
    // The designer under test: one the test opened, or one that a caller opened.
    THForm* form_ = nullptr;
    bool answered_ = false;
};

}  // namespace tisk::test
