#pragma once

#include "frigateauthimage.h"

#include <QtQml/qqmlregistration.h>

/// The cover picture of a review tile with the tile's shade painted into it: a software renderer
/// then draws one texture per tile, opaque with `cornerColor`, instead of a picture and a blended
/// gradient over half of it.
class ReviewCoverImage : public FrigateAuthImage
{
    Q_OBJECT
    QML_ELEMENT

public:
    /// The shade covers this share of the height at the bottom: clear at its top, darkest at the
    /// bottom edge.
    static constexpr qreal kShadeShare = 0.55;

    using FrigateAuthImage::FrigateAuthImage;

    void paint(QPainter *painter) override;
};
