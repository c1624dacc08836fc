#pragma once

#include <QPushButton>

namespace tisk {

// A push button with its glyph at a fixed margin from the left edge and its caption a fixed
// spacing after the glyph, both centred vertically.
class GlyphButton : public QPushButton {
    Q_OBJECT

  public:
    GlyphButton(const QIcon& glyph, const QString& caption, int margin, int spacing,
                QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int margin_;
    int spacing_;
};

// A glyph of the program's own icons (":/settings/<name>.svg") drawn at `size` pixels.
QIcon ProgramGlyph(const QString& name, int size);

}  // namespace tisk
