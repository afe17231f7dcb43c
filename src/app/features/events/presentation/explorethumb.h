#pragma once

#include "appservices.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

/// A tile's cover picture: tries the event's candidate addresses in order through the shared
/// thumbnail cache and draws the first that decodes, centred and only ever scaled down. The page
/// draws the placeholders for each status.
class ExploreThumb : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(QList<QString> candidates READ candidates WRITE setCandidates NOTIFY candidatesChanged FINAL)
    Q_PROPERTY(int index READ index NOTIFY statusChanged FINAL)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged FINAL)

public:
    enum Status {
        NoCandidates, // the camera-icon box
        Loading,
        Shown,
        Broken, // the last candidate did not download
        Undecodable // the last candidate did not decode
    };
    Q_ENUM(Status)

    explicit ExploreThumb(QQuickItem *parent = nullptr);
    ~ExploreThumb() override;

    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);
    QStringList candidates() const { return m_candidates; }
    void setCandidates(const QStringList &candidates);
    int index() const { return m_index; }
    Status status() const { return m_status; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void servicesChanged();
    void candidatesChanged();
    void statusChanged();

protected:
    void componentComplete() override;

private:
    void start();
    QCoro::Task<> fetch(quint64 generation, QString url);
    void failed(quint64 generation, bool decoding);
    void setStatus(Status status);

    QPointer<AppServices> m_services;
    QStringList m_candidates;
    int m_index = 0;
    Status m_status = NoCandidates;
    QImage m_image;
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
