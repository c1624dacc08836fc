/*
 * Paints a push button whose glyph and caption keep fixed offsets from the left edge, and renders
 * the program's SVG icons that such buttons carry.
 */
#include "settings/glyph_button.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QSvgRenderer>

namespace tisk {

GlyphButton::GlyphButton(const QIcon& glyph, const QString& caption, int margin, int spacing,
                         QWidget* parent)
    : QPushButton(glyph, caption, parent), margin_(margin), spacing_(spacing) {}

void GlyphButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Taken out before the option is emptied, because both are drawn by hand after the frame.
    const QIcon glyph = option.icon;
    const QString caption = option.text;
    // The style draws the frame and the focus; glyph and caption are placed here.
    option.icon = QIcon();
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    // Stays (0, 0) while the button is up; when down, glyph and caption move together by the
    // style's own offset.
    QPoint shift;
    if (isDown())
        shift = QPoint(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                       style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    const QSize glyphSize = iconSize();
    const QPixmap pixmap =
        glyph.pixmap(glyphSize, devicePixelRatio(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const QPoint glyphAt(margin_, (height() - glyphSize.height()) / 2);
    painter.drawPixmap(glyphAt + shift, pixmap);
    const int textLeft = margin_ + glyphSize.width() + spacing_;
    // With margin 6, a 16-pixel glyph and spacing 8 the caption starts at 6 + 16 + 8 = 30; a
    // 152-pixel button leaves it 152 - 30 - 2 = 120 pixels.
    const QRect textRect(textLeft, 0, width() - textLeft - 2, height());
    painter.drawItemText(textRect.translated(shift),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                         isEnabled(), caption, QPalette::ButtonText);
}

QIcon ProgramGlyph(const QString& name, int size) {
    QSvgRenderer renderer(QStringLiteral(":/settings/%1.svg").arg(name));
    QIcon icon;
    // Sharp on screens of one and two device pixels per pixel.
    for (const qreal ratio : {1.0, 2.0}) {
        // Size 16 gives pixmaps of 16 and 32 pixels a side. The ratio is set after painting, so
        // the renderer fills the raw pixels.
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        pixmap.setDevicePixelRatio(ratio);
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace tisk
