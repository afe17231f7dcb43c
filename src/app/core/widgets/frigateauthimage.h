#pragma once

#include "appservices.h"
#include "requestscope.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// An image of the Frigate server fetched on the shared media connection with the session's
/// media headers, drawn to cover the item. Callers show their own placeholder and error views by
/// `status`. Its request belongs to the item: a new url or the item's end cancels it.
class FrigateAuthImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged FINAL)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged FINAL)

public:
    /// The whole answer, connecting included, arrives within this or the image fails.
    static constexpr int kTimeLimitMs = 15000;

    enum Status { Loading, Ready, Error };
    Q_ENUM(Status)

    explicit FrigateAuthImage(QQuickItem *parent = nullptr);
    ~FrigateAuthImage() override;

    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);
    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    Status status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    /// The decoded picture of the Ready state.
    const QImage &image() const { return m_image; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void servicesChanged();
    void urlChanged();
    void backgroundColorChanged();
    void statusChanged();
    /// After every frame drawn in the error state; callers move on to their next address.
    void errorShown();
    /// The encoded bytes of a picture just shown, for a screen that works on what the user saw.
    void imageLoaded(const QByteArray &bytes);

protected:
    void componentComplete() override;

private:
    void startLoad();
    /// `afterLogin`: the repeat of a load the server refused, which starts no second login.
    void load(const QString &url, bool afterLogin = false);
    void setResult(Status status, QImage image, QString errorText);

    QPointer<AppServices> m_services;
    QString m_url;
    QColor m_background = Qt::transparent;
    Status m_status = Loading;
    QString m_errorText;
    QImage m_image;
    RequestScope m_scope;
    quint64 m_generation = 0;
};
