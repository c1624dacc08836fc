/*
 * Puts Qt's own dialogs into Czech with two translators: the system's qt_cs catalogue and a small
 * table compiled in as code page 1250 text. Both become children of the application object, so
 * that object must exist before the call. Qt asks the translator installed last first; the table
 * therefore goes in second, and a null string from it sends the lookup on to the catalogue.
 */
#include "settings/czech_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

#include "platform/qt_text.h"

namespace tisk {
namespace {

// The first three fields must match the context, source and disambiguation Qt passes, letter for
// letter, or the text stays as the catalogue has it.
struct Text {
    const char* context;
    const char* source;
    const char* disambiguation;  // nullptr: none
    const char* czech;           // code page 1250
};

// What Qt's Czech translation leaves in English in the dialogs the program shows. The
// orientation of the printer's page is named as the settings window names it.
constexpr Text kTexts[] = {
    {"QPrintSettingsOutput", "Double Sided Printing", nullptr, "Oboustrann\xFD tisk"},
    {"QPrintSettingsOutput", "Off", nullptr, "Vypnuto"},
    {"QPrintSettingsOutput", "Long side binding", nullptr, "Vazba na del\x9A\xED stran\xEC"},
    {"QPrintSettingsOutput", "Short side binding", nullptr, "Vazba na krat\x9A\xED stran\xEC"},
    {"QPrintSettingsOutput", "Pages", nullptr, "Strany"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated "
     "by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     nullptr,
     "Zadejte strany nebo rozsahy odd\xEClen\xE9 \xE8\xE1rkami. Rozsah jsou dv\xEC \xE8\xEDsla "
     "spojen\xE1 poml\xE8kou. Nap\xF8. 3,5-7,9 vytiskne strany 3, 5, 6, 7 a 9."},
    {"QPrintPropertiesWidget", "Advanced", nullptr, "Volby tisk\xE1rny"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.", nullptr,
     "N\xECkter\xE9 volby si odporuj\xED. Opravte je, pros\xEDm."},
    {"QPageSetupWidget", "Orientation", nullptr, "Orientace pap\xEDru"},
    {"QAbstractFileIconProvider", "Folder", "All other platforms", "Slo\x9Eka"},
    {"QAbstractFileIconProvider", "Drive", nullptr, "Jednotka"},
};

// Null counts as an empty string, so a nullptr disambiguation matches whether Qt passes null or
// "", and strcmp does not get a null pointer.
bool Same(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// Our texts, asked before Qt's translation (the translator installed last is asked first).
class OwnTexts : public QTranslator {
  public:
    using QTranslator::QTranslator;

    // No translation file is loaded into this object, so the base class would call it empty, and
    // installTranslator would then report failure instead of announcing the change of language.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int) const override {
        for (const Text& t : kTexts)
            if (Same(context, t.context) && Same(source, t.source) &&
                Same(disambiguation, t.disambiguation))
                return FromCp1250(t.czech);
        // A null QString means "not translated here" and lets Qt ask the next translator; an empty
        // but non-null one would be shown as a blank text.
        return {};
    }
};

}  // namespace

bool InstallCzechTranslation() {
    QCoreApplication* app = QCoreApplication::instance();
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    auto* qt = new QTranslator(app);
    const bool installed =
        qt->load(QStringLiteral("qt_cs"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(qt);
    // A translator that was not installed has no further use; an installed one is left to its
    // parent, the application.
    if (!installed) delete qt;
    QCoreApplication::installTranslator(new OwnTexts(app));
    return installed;
}

}  // namespace tisk
