#include "designer/design_surface.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace tisk {
namespace {

QPoint At(const QMouseEvent* event) {
    return event->position().toPoint();
}

// A dotted focus rectangle through the pixels from the top-left corner to one short of the
// bottom-right one, black dots over white so it shows on any colour.
void PaintFrame(QPainter& p, const QRect& r) {
    if (r.width() <= 0 || r.height() <= 0) return;
    const QRectF line(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height() - 1);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 0));
    p.drawRect(line);
    QPen dots(Qt::black, 0, Qt::CustomDashLine);
    dots.setDashPattern({1, 1});
    p.setPen(dots);
    p.drawRect(line);
}

}  // namespace

DesignSurface::DesignSurface(QWidget* parent) : QWidget(parent) {
    setObjectName("Image");
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void DesignSurface::Invalidate() {
    // Drawn at once rather than at the next paint: drawing leaves the canvas state that the
    // next new object takes, so it must not wait for the window system.
    const QRect visible = visibleRegion().boundingRect();
    Render(visible.isEmpty() ? QRect(0, 0, 1, 1) : visible);
    update();
}

void DesignSurface::SetFrame(std::optional<QRect> frame) {
    if (frame == frame_) return;
    // Only the parts the old and the new frame cover are painted again.
    if (frame_) update(frame_->adjusted(-1, -1, 1, 1));
    frame_ = frame;
    if (frame_) update(frame_->adjusted(-1, -1, 1, 1));
}

void DesignSurface::Render(const QRect& area) {
    const qreal ratio = devicePixelRatioF();
    cache_ = QImage(area.size() * ratio, QImage::Format_RGB32);
    cache_.setDevicePixelRatio(ratio);
    cache_.fill(Qt::white);
    cacheArea_ = area;
    valid_ = true;
    if (!drawContent) return;
    QPainter p(&cache_);
    p.translate(-area.topLeft());
    drawContent(p);
}

void DesignSurface::paintEvent(QPaintEvent* event) {
    // Only what can be seen is drawn: a very wide graphic element needs no giant image.
    const QRect visible = visibleRegion().boundingRect() | event->rect();
    if (!valid_ || !cacheArea_.contains(visible)) Render(visible.intersected(rect()));
    QPainter p(this);
    p.drawImage(cacheArea_.topLeft(), cache_);
    if (frame_) PaintFrame(p, *frame_);
}

void DesignSurface::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onPress) onPress(At(event).x(), At(event).y());
}

void DesignSurface::mouseMoveEvent(QMouseEvent* event) {
    if (onMove) onMove(At(event).x(), At(event).y());
}

void DesignSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onRelease) onRelease(At(event).x(), At(event).y());
}

void DesignSurface::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The second press of a double click comes after the double click itself, as the designer
    // expects: it is told to ignore that press.
    if (onDoubleClick) onDoubleClick(At(event).x(), At(event).y());
    if (onPress) onPress(At(event).x(), At(event).y());
}

}  // namespace tisk
