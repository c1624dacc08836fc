// Qt's own dialogs, as the program shows them, speak Czech: every text that Qt asks its
// translators for while the printer, printer properties, file and message dialogs are open has
// a Czech translation.
#include "settings/czech_translation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTranslator>
#include <QTreeView>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>

#include "core/files.h"
#include "modal_dialogs.h"
#include "platform/printers.h"
#include "platform/qt_text.h"
#include "test_dir.h"

namespace tisk {
namespace {

using test::OnNextModal;
using test::WaitFor;

// Installed last, it is asked first; it answers nothing and keeps what it was asked.
class AskedTexts : public QTranslator {
  public:
    using Asked = std::tuple<std::string, std::string, std::string, int>;

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        if (context && source && *source)
            asked.emplace(context, source, disambiguation ? disambiguation : "", n);
        return {};
    }
    mutable std::set<Asked> asked;
};

// Whether a translator answers for `text`: Qt's Czech translation has it (also where it reads
// as the source: "OK", "A4"), or the application gives it another text.
bool Translated(const QTranslator& qtCzech, const AskedTexts::Asked& text) {
    const auto& [context, source, disambiguation, n] = text;
    const char* d = disambiguation.empty() ? nullptr : disambiguation.c_str();
    return !qtCzech.translate(context.c_str(), source.c_str(), d, n).isEmpty() ||
           QCoreApplication::translate(context.c_str(), source.c_str(), d, n) !=
               QString::fromStdString(source);
}

class CzechDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(qtCzech_.load(QStringLiteral("qt_cs"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            << "Qt's Czech translation is not installed";
        QCoreApplication::installTranslator(&asked_);
    }
    void TearDown() override { QCoreApplication::removeTranslator(&asked_); }

    // Everything asked so far that no translator answers.
    std::vector<std::string> Untranslated() {
        QCoreApplication::removeTranslator(&asked_);
        std::vector<std::string> left;
        for (const AskedTexts::Asked& text : asked_.asked)
            // Names of keys for the shortcuts the dialogs register; no dialog shows them.
            if (std::get<0>(text) != "QShortcut" && !Translated(qtCzech_, text))
                left.push_back(std::get<0>(text) + ": " + std::get<1>(text));
        return left;
    }

    QTranslator qtCzech_;
    AskedTexts asked_;
};

TEST_F(CzechDialogs, ThePrinterDialogAndItsPrinterPropertiesAreCzech) {
    Printers printers;
    if (printers.CurrentIndex() < 0) GTEST_SKIP() << "no printer";
    QString orientation;
    int pages = 0;
    OnNextModal([&](QDialog* dialog) {
        OnNextModal([&](QDialog* properties) {
            // Every page shown once, the printer's own options among them.
            auto* tabs = properties->findChild<QTabWidget*>();
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
            }
            pages = tabs->count();
            if (auto* portrait = properties->findChild<QRadioButton*>("portrait"))
                if (auto* group = qobject_cast<QGroupBox*>(portrait->parentWidget()))
                    orientation = group->title();
            properties->reject();
        });
        auto* button = dialog->findChild<QPushButton*>("properties");
        ASSERT_NE(button, nullptr);
        button->click();
        dialog->reject();
    });
    EXPECT_FALSE(printers.RunSetupDialog(nullptr));
    EXPECT_GE(pages, 2);
    // As the settings window names it.
    EXPECT_EQ(orientation, FromCp1250("Orientace pap\xEDru"));
    const std::vector<std::string> left = Untranslated();
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}

TEST_F(CzechDialogs, TheFileDialogAndTheMessageBoxesAreCzech) {
    TestDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.path() + "logo.jpg", "\xFF\xD8\xFF\xE0"));
    std::filesystem::create_directory(dir.path() + "Obr\xC3\xA1zky");
    QFileDialog files(nullptr, QStringLiteral("Obr"), QString::fromStdString(dir.path()));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setViewMode(QFileDialog::Detail);
    QStringList types;
    OnNextModal([&types](QDialog* dialog) {
        // The folder and the file listed with their sizes, types and dates.
        auto* list = dialog->findChild<QTreeView*>("treeView");
        ASSERT_NE(list, nullptr);
        const QModelIndex root = list->rootIndex();
        EXPECT_TRUE(WaitFor([&] {
            return list->model()->rowCount(root) == 2 &&
                   !list->model()->index(1, 2, root).data().toString().isEmpty();
        }));
        for (int row = 0; row < list->model()->rowCount(root); ++row)
            types << list->model()->index(row, 2, root).data().toString();
        dialog->reject();
    });
    files.exec();
    // The types of the folder and of the JPEG file, in the words of the system's file types,
    // in either order: the list may not be sorted yet.
    types.sort();
    EXPECT_EQ(types, QStringList({FromCp1250("Slo\x9Eka"), FromCp1250("obr\xE1zek JPEG")}));

    for (const QMessageBox::StandardButtons buttons :
         {QMessageBox::StandardButtons(QMessageBox::Ok), QMessageBox::Yes | QMessageBox::No,
          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel}) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("tisk"), QStringLiteral("?"),
                        buttons);
        OnNextModal([](QDialog* dialog) { dialog->reject(); });
        box.exec();
    }
    const std::vector<std::string> left = Untranslated();
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}

}  // namespace
}  // namespace tisk
