/*
 * Opens one designer window at a time and works it through its child widgets, found by object
 * name, with mouse and key events. Open builds a parent and the form from Context and returns once
 * the window is active; the drawing, typing and reading helpers need that form. A dialog is modal
 * and blocks the click that opens it, so an Answer method has to be called before that click: it
 * leaves a handler for the next dialog and clears answered_, which the handler sets.
 */
#include "designer_fixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>

#include "pictures/pictures.h"

namespace tisk::test {

void DesignerTest::SetUp() {
    EnsureWidgetsApp();
    pictures_ = MakePictureLoader();
    fonts_.families = {{"DejaVu Sans", 238}, {"DejaVu Serif", 238}, {"Liberation Sans", 238}};
}

void DesignerTest::TearDown() {
    // The waiting handlers hold this, so they go first. The form goes before parent_, because a
    // parent widget deletes its children and owned_ would then delete the form again.
    CancelPendingModals();
    owned_.reset();
    form_ = nullptr;
    parent_.reset();
}

DesignerContext DesignerTest::Context(Edition edition) {
    DesignerContext c;
    c.edition = edition;
    c.programDir = program_.path();
    c.pageWidthMm = kPageWidthMm;
    c.notifier = &notifier_;
    c.pictures = pictures_.get();
    c.fonts = &fonts_;
    return c;
}

THForm& DesignerTest::Open(DefinitionKind kind, const std::string& name, Edition edition,
                           const char* screen) {
    owned_.reset();
    form_ = nullptr;
    parent_ = std::make_unique<QWidget>();
    parent_->setScreen(ScreenNamed(screen));
    owned_ = std::make_unique<THForm>(Context(edition), parent_.get());
    form_ = owned_.get();
    form_->OpenDesigner(kind, name);
    form_->show();
    form_->activateWindow();
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns a reference.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form_));
    // A new graphic element shows its size dialog first; the test answers it.
    QTest::qWait(1);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }));
    form_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form_));
    return *form_;
}

QString DesignerTest::Panel(int number) {
    return Find<QLabel>(("StatusPanel" + std::to_string(number)).c_str())->text();
}

void DesignerTest::Click(const char* name) {
    QTest::mouseClick(Find(name), Qt::LeftButton);
}

void DesignerTest::ClickAt(QPoint at) {
    QTest::mouseClick(Image(), Qt::LeftButton, {}, at);
}

void DesignerTest::Drag(QPoint from, QPoint to) {
    QTest::mousePress(Image(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Image(), (from + to) / 2);
    QTest::mouseMove(Image(), to);
    QTest::mouseRelease(Image(), Qt::LeftButton, {}, to);
}

// The line tool stays on after a line, so without the last click the next press would draw instead
// of select.
void DesignerTest::Draw(const char* tool, QPoint from, QPoint to) {
    Click(tool);
    Drag(from, to);
    Click("ButtonArrow");
}

void DesignerTest::TypeSize(const QString& text) {
    auto* field = Find<QLineEdit>("SpinEdit1");
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClicks(field, text);
}

const TPaintObj& DesignerTest::Obj(std::size_t position) const {
    // Positions count from 1, as CurrentObject does. 0 wraps to a huge index, on which at()
    // throws.
    return *form_->Definition().objects.at(position - 1);
}

std::size_t DesignerTest::Count() const {
    return form_->Definition().objects.size();
}

void DesignerTest::AnswerTextDialog(const QString& text, const char* alignment, bool ok) {
    answered_ = false;
    OnNextModal([this, text, alignment, ok](QDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>("Edit1");
        edit->selectAll();
        // Typing an empty string sends no keys and would leave the old text in place.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
        if (auto* radio = dialog->findChild<QRadioButton*>(alignment); radio && radio->isVisible())
            QTest::mouseClick(radio, Qt::LeftButton);
        answered_ = true;
        QTest::mouseClick(dialog->findChild<QPushButton*>(ok ? "Button1" : "Button2"),
                          Qt::LeftButton);
    });
}

void DesignerTest::AnswerSizeDialog(const QString& height, const QString& width, bool ok) {
    answered_ = false;
    OnNextModal([this, height, width, ok](QDialog* dialog) {
        auto type = [](QLineEdit* edit, const QString& text) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, text);
        };
        type(dialog->findChild<QLineEdit*>("Edit1"), height);
        // A null width leaves that field alone, while an empty one that is not null clears it.
        if (!width.isNull()) type(dialog->findChild<QLineEdit*>("Edit2"), width);
        answered_ = true;
        QTest::mouseClick(dialog->findChild<QPushButton*>(ok ? "Button1" : "Button2"),
                          Qt::LeftButton);
    });
}

void DesignerTest::AnswerPictureDialog(const std::string& path) {
    answered_ = false;
    OnNextModal([this, path](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        files->selectFile(QString::fromStdString(path));
        answered_ = true;
        auto* buttons = files->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    });
}

}  // namespace tisk::test
