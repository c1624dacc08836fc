#pragma once

#include <QWidget>

class QToolButton;

namespace tisk {

// Up and down arrows that step a position within a range, as an up-down control beside a field.
class UpDownArrows : public QWidget {
    Q_OBJECT

  public:
    explicit UpDownArrows(QWidget* parent = nullptr);

    void SetRange(int minimum, int maximum);
    void SetStep(int step) { step_ = step; }
    // Stepping past one end continues at the other.
    void SetWrap(bool wrap) { wrap_ = wrap; }
    void SetPosition(int position) { position_ = position; }
    int Position() const { return position_; }
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }
    // Steps as a press of an arrow does: +1 up, -1 down.
    void Step(int direction);

  signals:
    // Before the position steps; a handler may set the position to step from.
    void Changing(int direction);
    void Changed(int position);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QToolButton* up_;
    QToolButton* down_;
    int minimum_ = 0, maximum_ = 100, step_ = 1, position_ = 0;
    bool wrap_ = false;
};

}  // namespace tisk
