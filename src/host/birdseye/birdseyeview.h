#pragma once

#include "birdseyepage.h"

#include <QPointer>
#include <QQuickItem>
#include <QTimer>

class QQmlEngine;

/// The native Birdseye view: a web view that plays the server's MPEG-1 Birdseye stream with the
/// JSMpeg page. Its cookies go into the view's own off-the-record profile before the page loads,
/// so they never reach a disk and end with the view. Built into the HostBirdseye library, which
/// the host loads on first use (birdseyeloader.h).
class BirdseyeJsmpegView : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *webView READ webView CONSTANT)

public:
    BirdseyeJsmpegView(QQmlEngine *engine, BirdseyePage::Arguments arguments, QQuickItem *parent = nullptr);
    ~BirdseyeJsmpegView() override;

    const BirdseyePage::Arguments &arguments() const { return m_arguments; }
    /// The web view inside (a WebEngineView), for tests, which reach it as a property: they hold
    /// no copy of this class.
    QQuickItem *webView() const { return m_webView; }

Q_SIGNALS:
    /// The page was handed to the web view.
    void pageRequested();

private:
    void loadPage();
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

    BirdseyePage::Arguments m_arguments;
    QPointer<QQuickItem> m_webView;
    int m_cookiesPending = 0;
    bool m_loaded = false;
    QTimer m_cookieLimit;
};
