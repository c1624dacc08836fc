#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

namespace tisk {

// The white drawing surface. What it shows is drawn once into an image and kept until it is
// invalidated; the selection frame and the rubber band are painted over that image, so they
// come and go without drawing the definition again.
class DesignSurface : public QWidget {
    Q_OBJECT

  public:
    explicit DesignSurface(QWidget* parent = nullptr);

    // Draws the content; the painter is in surface units, white already.
    std::function<void(QPainter&)> drawContent;
    // Mouse handlers, in surface units.
    std::function<void(int x, int y)> onPress, onMove, onRelease, onDoubleClick;

    // The content changed: it is drawn afresh at the next paint.
    void Invalidate();
    // The dotted frame over the content (right and bottom edges exclusive), or none.
    void SetFrame(std::optional<QRect> frame);
    const std::optional<QRect>& Frame() const { return frame_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void Render(const QRect& area);

    QImage cache_;
    QRect cacheArea_;
    bool valid_ = false;
    std::optional<QRect> frame_;
};

}  // namespace tisk
