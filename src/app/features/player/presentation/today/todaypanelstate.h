#pragma once

#include "applocalizations.h"
#include "appservices.h"
#include "cameradeviceentity.h"
#include "requestscope.h"
#include "todayactivity.h"

#include <QAbstractListModel>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

/// The rows of the Today list with their texts and thumbnail candidates.
class TodayItemsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read it from the panel state.")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role { SummaryRole = Qt::UserRole + 1, DetailRole, CandidatesRole };
    struct Row {
        QString summary;
        QString detail;
        QStringList candidates;
    };

    using QAbstractListModel::QAbstractListModel;
    int count() const { return static_cast<int>(m_rows.size()); }
    void setRows(QList<Row> rows);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};

/// Backs the Today tab of the camera player: today's events, alerts, detections or motion of one
/// camera, refreshed silently every 8 s; only the newest refresh started may change the list.
class TodayPanelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(
        AppLocalizations *localizations READ localizations WRITE setLocalizations NOTIFY localizationsChanged FINAL)
    Q_PROPERTY(CameraDeviceEntity camera READ camera WRITE setCamera NOTIFY cameraChanged FINAL)
    Q_PROPERTY(Kind kind READ kind NOTIFY kindChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY stateChanged FINAL)
    /// The last load's failure (empty after a success); the list keeps its last good rows.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged FINAL)
    Q_PROPERTY(TodayItemsModel *items READ items CONSTANT FINAL)
    /// Set while a screen opened from a row covers the page: the timer pauses meanwhile.
    Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY coveredChanged FINAL)

public:
    enum Kind {
        Events = int(TodayActivity::Kind::Events),
        Alerts = int(TodayActivity::Kind::Alerts),
        Detections = int(TodayActivity::Kind::Detections),
        Motion = int(TodayActivity::Kind::Motion)
    };
    Q_ENUM(Kind)
    static constexpr int kSilentIntervalMs = 8000;

    explicit TodayPanelState(QObject *parent = nullptr);
    ~TodayPanelState() override;

    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);
    AppLocalizations *localizations() const { return m_localizations; }
    void setLocalizations(AppLocalizations *localizations);
    CameraDeviceEntity camera() const { return m_camera; }
    void setCamera(const CameraDeviceEntity &camera);
    Kind kind() const { return m_kind; }
    bool loading() const { return m_loading; }
    bool refreshing() const { return m_refreshing; }
    QString errorText() const { return m_errorText; }
    TodayItemsModel *items() const { return m_model; }
    bool covered() const { return m_covered; }
    void setCovered(bool covered);
    const QJsonArray &rawItems() const { return m_items; }

    /// `initial` shows the loading view; `silent` changes nothing visible until the answer.
    Q_INVOKABLE void refresh(bool initial = false, bool silent = false);
    /// Any chip, the selected one included, reloads from the loading view.
    Q_INVOKABLE void chooseKind(int kind);
    Q_INVOKABLE QString kindTitle(int kind) const;
    /// What a tap on a row opens, told by one of the open signals, or a message.
    Q_INVOKABLE void openRow(int row);

    /// The clock the day is taken from; the system clock by default.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    TodayActivity::ThumbContext thumbContext() const;

Q_SIGNALS:
    void servicesChanged();
    void localizationsChanged();
    void cameraChanged();
    void kindChanged();
    void stateChanged();
    void coveredChanged();
    void openEvent(const QString &eventId);
    void openReview(const QString &reviewId);
    void openPlayback(const CameraDeviceEntity &camera);
    void message(const QString &text);

private:
    struct Load {
        QJsonArray items;
        QString error;
    };
    static Load succeeded(QJsonArray items);
    static Load failed(QString error);
    QCoro::Task<Load> load(CameraDeviceEntity camera, Kind kind);
    void apply(int seq, bool initial, const Load &result);
    void rebuildRows();
    QString text(const QString &key) const;
    void updateTimer();

    QPointer<AppServices> m_services;
    QPointer<AppLocalizations> m_localizations;
    CameraDeviceEntity m_camera;
    Kind m_kind = Events;
    bool m_loading = true;
    bool m_refreshing = false;
    bool m_covered = false;
    QString m_errorText;
    QJsonArray m_items;
    int m_seq = 0;
    TodayItemsModel *m_model;
    QTimer m_timer;
    RequestScope m_scope;
    std::function<QDateTime()> m_clock;
};
