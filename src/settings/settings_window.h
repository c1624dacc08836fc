#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "settings/definition_menu.h"
#include "settings/settings_context.h"

class QAbstractButton;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace tisk {

class TFForm;
class TNForm;

// The settings window: the printer, paper and orientation of the settings record, the normal
// font of each print mode of its font set, the printer button, and the buttons whose menus
// open font sets, headers, footers, graphic elements and banners or create new ones.
class SettingsWindow : public QWidget {
    Q_OBJECT

  public:
    explicit SettingsWindow(const SettingsContext& context, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // The settings request: reads the job's record (code page 1250 name) and its font set,
    // shows them and brings the window to the front.
    void OpenSettings(const std::string& job);
    // Refreshes the printer labels and the font labels.
    void ShowPrinterInfo();
    // Refreshes the four font labels from the print fonts (once a font set has been loaded).
    void ShowFontLabels();
    // ExitButton, Escape and the close box: hides the window and hands the focus back to the
    // host; true when the host took it.
    bool LeaveSettings();

    // True while a font set is being edited: from loading it for the editor until it has been
    // saved or dropped. Jobs and settings requests wait meanwhile (see FontEditorClosed).
    bool FontEditorOpen() const { return fontEditing_; }
    // Closes an open font-set editor as its cancel button does.
    void CancelFontEditor();

    TFForm* FontEditor() const { return fontEditor_; }
    TNForm* NameDialog() const { return nameForm_; }

  signals:
    // A font set is about to be loaded for the editor.
    void FontEditorOpened();
    // The font-set editing that FontEditorOpen reported is over.
    void FontEditorClosed();

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Run when the window is shown or activated: loads the settings record's font set if none
    // has been loaded yet, and gives the focus to ExitButton.
    void FormActivate();
    void ShowDefinitionMenu(MenuKind kind, QAbstractButton* button);
    // An item of the menu of the current menu kind: `name` is its definition name, none for
    // the creation item.
    void MenuItemClick(const std::optional<std::string>& name);
    void SpeedButton1Click();
    // The name dialog until a usable new name is given (code page 1250) or it is cancelled.
    std::optional<std::string> AskNewName(MenuKind kind);
    bool NameExists(MenuKind kind, const std::string& name) const;
    void EditFontSet(const std::string& name);
    const std::string& CurrentName(MenuKind kind) const;

    SettingsContext context_;
    bool fontEditing_ = false;
    bool placed_ = false;
    MenuKind menuKind_ = MenuKind::FontSet;
    QLabel* labelPrnName_ = nullptr;
    QLabel* labelPrnFormat_ = nullptr;
    QLabel* labelPrnOrient_ = nullptr;
    std::array<QLabel*, 4> fontLabels_{};
    QToolButton* speedButton1_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QPointer<QMenu> menu_;
    TFForm* fontEditor_ = nullptr;
    TNForm* nameForm_ = nullptr;
};

}  // namespace tisk
