/*
 * Draws the picture through the base class, then a gradient over its lower part, clipped to the
 * same corner radius.
 */
#include "reviewcoverimage.h"

#include "reviewthumbpalette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

void ReviewCoverImage::paint(QPainter *painter)
{
    FrigateAuthImage::paint(painter);
    if (status() != Ready || image().isNull())
        return;
    const QRectF box = boundingRect();
    // At a height of 200 the band starts at 90 and is 110 high.
    const QRectF band(0, box.height() * (1 - kShadeShare), box.width(), box.height() * kShadeShare);
    const ReviewThumbPalette palette;
    QLinearGradient shade(band.topLeft(), band.bottomLeft());
    shade.setColorAt(0, palette.clearShade);
    shade.setColorAt(1, palette.shade);
    // Keeps the clip and the render hint from outlasting this shade.
    painter->save();
    if (radius() > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(box, radius(), radius());
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipPath(rounded);
    }
    painter->fillRect(band, shade);
    painter->restore();
}
