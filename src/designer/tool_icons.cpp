/*
 * Draws toolbar pictures from lines and shapes instead of image files. MakeToolIcon prepares a
 * transparent pixmap and scales the painter so that Paint can work in fixed 20 by 20 coordinates
 * whatever the size. It does so twice, at full strength and faded, and puts both into one QIcon.
 * Within a picture the order of drawing matters, since later shapes cover earlier ones.
 */
#include "designer/tool_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tisk {
namespace {

const QColor kInk(0x2B, 0x2B, 0x2B);
const QColor kAccent(0x2A, 0x6F, 0xD6);
const QColor kRed(0xD0, 0x33, 0x2B);

QPen InkPen(qreal width, const QColor& colour = kInk) {
    // Round caps and joins close the corners where separately drawn lines meet, as in the bin's
    // lid.
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws on a 20 x 20 grid.
void Paint(QPainter& p, ToolIcon icon) {
    // There is no default case: a ToolIcon without a case here gives a fully transparent icon.
    switch (icon) {
        case ToolIcon::Arrow: {
            const QPointF arrow[] = {{6, 2.5},     {6, 16.5},    {9.3, 13.3}, {11.6, 18.2},
                                     {13.8, 17.2}, {11.5, 12.4}, {16, 12.4}};
            p.setPen(InkPen(1.2));
            p.setBrush(kInk);
            p.drawPolygon(arrow, 7);
            break;
        }
        case ToolIcon::Picture: {
            p.setPen(InkPen(1.3));
            p.setBrush(QColor(0xDD, 0xEE, 0xFB));
            p.drawRoundedRect(QRectF(2.5, 3.5, 15, 13), 1.5, 1.5);
            // The sun and the hills are filled shapes without an outline, laid over the framed
            // sky.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xF2, 0xA9, 0x1E));
            p.drawEllipse(QPointF(7, 7.8), 1.8, 1.8);
            const QPointF hills[] = {{3.2, 15.8}, {8.2, 10}, {11, 13}, {13.2, 11}, {16.8, 15.8}};
            p.setBrush(QColor(0x3C, 0x9A, 0x4A));
            p.drawPolygon(hills, 5);
            break;
        }
        case ToolIcon::NewText:
        case ToolIcon::EditText: {
            const bool edit = icon == ToolIcon::EditText;
            QPainterPath t;
            // The bar and stem of a T. A new text spans 3 to 17 with its stem from 8.6 to 11.4,
            // centred on 10. The edit icon is smaller, 2 to 13, and leaves the lower right for the
            // pencil.
            const qreal w = edit ? 11 : 14, left = edit ? 2 : 3;
            t.addRect(QRectF(left, 3, w, 2.6));
            t.addRect(QRectF(left + w / 2 - 1.4, 3, 2.8, edit ? 12 : 14));
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            // The bar and stem overlap, and the path's default odd-even fill would leave a hole
            // there; simplified() merges them into one outline.
            p.drawPath(t.simplified());
            if (edit) {
                // A pencil across the lower right corner.
                p.save();
                // The pencil is drawn along its own x axis, which the turn points up and to the
                // right. Its tip at -4.6 therefore lands near (10.7, 16.3), at the lower left end.
                p.translate(14, 13);
                p.rotate(-45);
                p.setBrush(QColor(0xF2, 0xA9, 0x1E));
                p.setPen(InkPen(0.8));
                p.drawRect(QRectF(-2, -1.6, 8, 3.2));
                const QPointF tip[] = {{-2, -1.6}, {-4.6, 0}, {-2, 1.6}};
                p.setBrush(QColor(0xF5, 0xE0, 0xC0));
                p.drawPolygon(tip, 3);
                p.restore();
            }
            break;
        }
        case ToolIcon::Line:
            p.setPen(InkPen(2));
            p.drawLine(QPointF(3.5, 16.5), QPointF(16.5, 3.5));
            break;
        case ToolIcon::Rectangle:
            p.setPen(InkPen(1.6));
            // The white fill is needed because the painter starts without a brush, which would
            // leave the inside transparent.
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3, 5, 14, 10));
            break;
        case ToolIcon::RoundRectangle:
            p.setPen(InkPen(1.6));
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(3, 5, 14, 10), 3.5, 3.5);
            break;
        case ToolIcon::Ellipse:
            p.setPen(InkPen(1.6));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(2.5, 4.5, 15, 11));
            break;
        case ToolIcon::Forward:
        case ToolIcon::Backward: {
            // Two overlapping sheets; the blue one is the object, above or below the other.
            const QRectF other(3, 7.5, 9.5, 9.5), object(7.5, 3, 9.5, 9.5);
            auto sheet = [&p](const QRectF& r, const QColor& fill) {
                p.setPen(InkPen(1.2));
                p.setBrush(fill);
                p.drawRect(r);
            };
            // The sheets share the square from 7.5 to 12.5 in both directions, and the one painted
            // last covers it.
            if (icon == ToolIcon::Forward) {
                sheet(other, Qt::white);
                sheet(object, kAccent);
            } else {
                sheet(object, kAccent);
                sheet(other, Qt::white);
            }
            break;
        }
        case ToolIcon::Delete:
            p.setPen(InkPen(2.4, kRed));
            p.drawLine(QPointF(5, 5), QPointF(15, 15));
            p.drawLine(QPointF(15, 5), QPointF(5, 15));
            break;
        case ToolIcon::Clear: {
            p.setPen(InkPen(1.3));
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(3.5, 5), QPointF(16.5, 5));
            p.drawLine(QPointF(8, 5), QPointF(8.6, 3));
            p.drawLine(QPointF(8.6, 3), QPointF(11.4, 3));
            p.drawLine(QPointF(11.4, 3), QPointF(12, 5));
            // The polyline stays open at the top, where the lid's line at height 5 closes it.
            const QPointF bin[] = {{5, 5}, {6, 17}, {14, 17}, {15, 5}};
            p.drawPolyline(bin, 4);
            p.drawLine(QPointF(8.3, 7.5), QPointF(8.6, 14.5));
            p.drawLine(QPointF(11.7, 7.5), QPointF(11.4, 14.5));
            break;
        }
        case ToolIcon::Size: {
            p.setPen(InkPen(1.4));
            p.drawLine(QPointF(4, 2.8), QPointF(16, 2.8));
            p.drawLine(QPointF(4, 17.2), QPointF(16, 17.2));
            p.setPen(InkPen(1.4, kAccent));
            p.drawLine(QPointF(10, 5.5), QPointF(10, 14.5));
            // The arrowheads mirror each other about the middle, height 10: tips at 5.3 and 14.7,
            // ends at 8.3 and 11.7.
            const QPointF up[] = {{7, 8.3}, {10, 5.3}, {13, 8.3}};
            const QPointF down[] = {{7, 11.7}, {10, 14.7}, {13, 11.7}};
            p.drawPolyline(up, 3);
            p.drawPolyline(down, 3);
            break;
        }
    }
}

}  // namespace

QIcon MakeToolIcon(ToolIcon icon, int size, qreal devicePixelRatio) {
    QIcon result;
    // With its own disabled pixmap the icon does not depend on the greyed version Qt would
    // otherwise generate.
    for (const bool disabled : {false, true}) {
        // Device pixels: size 20 at a ratio of 1.5 gives 30 by 30.
        QPixmap pixmap(QSize(size, size) * devicePixelRatio);
        // Set before the painter starts, so that its coordinates are logical pixels and the scale
        // below need not include the ratio.
        pixmap.setDevicePixelRatio(devicePixelRatio);
        // A new pixmap's contents are undefined until filled.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        if (disabled) p.setOpacity(0.35);
        // At size 24 one grid unit becomes 1.2 logical pixels.
        p.scale(size / 20.0, size / 20.0);
        Paint(p, icon);
        // Painting must end before the icon takes the pixmap.
        p.end();
        result.addPixmap(pixmap, disabled ? QIcon::Disabled : QIcon::Normal);
    }
    return result;
}

}  // namespace tisk
