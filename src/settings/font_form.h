#pragma once

#include <QDialog>
#include <array>

#include "config/font_set.h"
#include "core/edition.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace tisk {

class FontDialog;

// The font-set editor: the twelve fonts of the current font set on four pages (one a print
// mode), each font a button that opens the font dialog and a sample panel. Confirming writes
// the panels into the font-set buffer and the print fonts; cancelling puts the buffer back into
// the panels. The caller saves the buffer after a confirmation.
class TFForm : public QDialog {
    Q_OBJECT

  public:
    TFForm(Edition edition, FontSetState& fontSet, FontDialog& fontDialog,
           QWidget* parent = nullptr);

    // The font-set buffer into the twelve panels.
    void FillPanels();
    // Button1 was pressed in the current showing.
    bool Confirmed() const { return confirmed_; }

    // Closing (FormClose): keeps or drops the edits and sets the result.
    void done(int result) override;

  protected:
    // FormActivate: the panels from the buffer, not confirmed, the focus on Button1.
    void showEvent(QShowEvent* event) override;

  private:
    void ChooseFont(int slot);
    void ShowPanel(int slot);

    FontSetState& fontSet_;
    FontDialog& fontDialog_;
    bool confirmed_ = false;
    // What each panel shows, slot = mode × 3 + variant.
    std::array<FontEntry, 12> panelFonts_;
    std::array<QLabel*, 12> panels_{};
    QTabWidget* pageControl_ = nullptr;
    QPushButton* button1_ = nullptr;
};

}  // namespace tisk
