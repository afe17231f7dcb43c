#pragma once

#include "framesource.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

/// Draws the picture of a FrameSource fitted inside the item, centred on black.
class FrameView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(FrameSource *source READ source WRITE setSource NOTIFY sourceChanged FINAL)

public:
    explicit FrameView(QQuickItem *parent = nullptr);

    FrameSource *source() const { return m_source; }
    void setSource(FrameSource *source);

Q_SIGNALS:
    void sourceChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;

private:
    QPointer<FrameSource> m_source;
    bool m_imageDirty = true;
    bool m_pictureDrawn = false; // render thread
};
