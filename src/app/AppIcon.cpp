/*
 * Draws the icon with plain painter calls in several sizes, and hands out the SVG designs from the
 * embedded resources. icon() and png() share draw(); the SVG functions first register the
 * resources and give an empty array when the file cannot be opened.
 */
#include "app/AppIcon.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>

// Resources of a static library are registered by hand.
static void initIconResources()
{
    // Kept outside the namespaces, since the macro declares a function that must be found at
    // global scope.
    Q_INIT_RESOURCE(icons);
}

namespace {
QImage draw(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes below are set out on a 48 by 48 grid; for size 16 the scale is 1/3, so the pen of
    // width 2 comes out about 0.67 pixels wide.
    p.scale(size / 48.0, size / 48.0);
    const QColor ink(0x45, 0x61, 0x7a);
    p.setPen(QPen(ink, 2));
    p.setBrush(QColor(0xf4, 0xf1, 0xe8));
    p.drawRoundedRect(QRectF(6, 4, 32, 40), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRect(QRectF(11, 12, 22, 3));
    p.drawRect(QRectF(11, 19, 22, 3));
    p.drawRect(QRectF(11, 26, 14, 3));
    const QColor brass(0x7a, 0x5a, 0x12);
    p.setPen(QPen(brass, 2));
    p.setBrush(QColor(0xe0, 0xa5, 0x26));
    p.drawEllipse(QPointF(34, 34), 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(brass);
    p.drawRect(QRectF(32.5, 38, 3, 8));
    return image;
}
} // namespace

namespace AppIcon {

QIcon icon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(draw(size)));
    return icon;
}

QByteArray png(int size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    draw(size).save(&buffer, "PNG");
    return bytes;
}

QByteArray svg()
{
    initIconResources();
    QFile file(QStringLiteral(":/icons/numira.svg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray lockedListSvg()
{
    initIconResources();
    QFile file(QStringLiteral(":/icons/locked-list.svg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace AppIcon
