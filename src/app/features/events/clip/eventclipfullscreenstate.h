#pragma once

#include "pagestate.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class MpvController;
class QQuickItem;
class QQuickWindow;

/// Backs EventClipFullscreenPage: its own player, made with the page and gone with it, playing
/// the clip at once with the headers it was given. An open that fails only ends the busy state.
class EventClipFullscreenState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged FINAL)
    Q_PROPERTY(QVariantMap headers READ headers WRITE setHeaders NOTIFY headersChanged FINAL)
    Q_PROPERTY(MpvController *player READ player CONSTANT FINAL)
    Q_PROPERTY(bool playing READ playing NOTIFY changed FINAL)
    Q_PROPERTY(bool opening READ opening NOTIFY changed FINAL)

public:
    explicit EventClipFullscreenState(QObject *parent = nullptr);
    ~EventClipFullscreenState() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QVariantMap headers() const { return m_headers; }
    void setHeaders(const QVariantMap &headers);
    MpvController *player() const { return m_player; }
    bool playing() const { return m_playing; }
    bool opening() const { return m_opening; }

    Q_INVOKABLE void togglePlay();
    /// Puts the window of `page` into full screen, or back to how it was before.
    Q_INVOKABLE void setFullScreen(QQuickItem *page, bool on);

Q_SIGNALS:
    void urlChanged();
    void headersChanged();
    void changed();

protected:
    void pageReady() override { open(); }

private:
    void open();

    QString m_url;
    QVariantMap m_headers;
    MpvController *m_player = nullptr;
    bool m_playing = true;
    bool m_opening = true;
    bool m_ended = false;
    QPointer<QQuickWindow> m_madeFullScreen;
    int m_visibilityBefore = 0;
};
