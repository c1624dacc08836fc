/*
 * Two stacked arrow buttons step a number and report it by signals. Step announces the move,
 * computes the new position, and signals Changed only if it differs.
 */
#include "designer/up_down.h"

#include <QToolButton>

namespace tisk {

UpDownArrows::UpDownArrows(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    for (QToolButton* b : {up_, down_}) {
        // A click leaves the keyboard focus in the field beside the arrows.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setArrowType(b == up_ ? Qt::UpArrow : Qt::DownArrow);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIconSize(QSize(7, 5));
    }
    up_->setObjectName("Up");
    down_->setObjectName("Down");
    connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

// The position is not adjusted; the next step brings it into range.
void UpDownArrows::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void UpDownArrows::Step(int direction) {
    // Must come before position_ is read, since a handler may set it.
    emit Changing(direction);
    int next = position_ + direction * step_;
    // With the range 3 to 60, up from 60 gives 3 when wrapping; otherwise it stays at 60 without a
    // Changed signal.
    if (next > maximum_) next = wrap_ ? minimum_ : maximum_;
    if (next < minimum_) next = wrap_ ? maximum_ : minimum_;
    if (next == position_) return;
    position_ = next;
    emit Changed(position_);
}

void UpDownArrows::resizeEvent(QResizeEvent*) {
    // An odd pixel of height goes to the lower button.
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}

}  // namespace tisk
