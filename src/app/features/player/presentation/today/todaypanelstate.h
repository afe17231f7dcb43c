#pragma once

#include "cameradeviceentity.h"
#include "keyedlistmodel.h"
#include "pagestate.h"
#include "todayactivity.h"

#include <QAbstractListModel>
#include <QJsonArray>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

/// The rows of the Today list with their texts and thumbnail candidates, keyed by their item, so a
/// refresh changes them in place.
class TodayItemsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read it from the panel state.")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role { SummaryRole = Qt::UserRole + 1, DetailRole, CandidatesRole, KeyRole };
    struct Row {
        QString key; // what a tap opens: the item's id, or its camera and start for motion
        QString summary;
        QString detail;
        QStringList candidates;

        bool operator==(const Row &) const = default;
    };

    using KeyedListModel::KeyedListModel;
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
/// camera, refreshed silently every 8 s while no other screen covers the panel's page; only the
/// newest refresh started may change the list. `errorText` is the last load's failure (empty after
/// a success); the list keeps its last good rows. Its requests end with the panel.
class TodayPanelState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CameraDeviceEntity camera READ camera WRITE setCamera NOTIFY cameraChanged FINAL)
    Q_PROPERTY(Kind kind READ kind NOTIFY kindChanged FINAL)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY stateChanged FINAL)
    Q_PROPERTY(TodayItemsModel *items READ items CONSTANT FINAL)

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

    CameraDeviceEntity camera() const { return m_camera; }
    void setCamera(const CameraDeviceEntity &camera);
    Kind kind() const { return m_kind; }
    bool refreshing() const { return m_refreshing; }
    TodayItemsModel *items() const { return m_model; }
    const QJsonArray &rawItems() const { return m_items; }

    /// `initial` shows the loading view; `silent` changes nothing visible until the answer.
    Q_INVOKABLE void refresh(bool initial = false, bool silent = false);
    /// Any chip, the selected one included, reloads from the loading view.
    Q_INVOKABLE void chooseKind(int kind);
    Q_INVOKABLE QString kindTitle(int kind) const;
    /// What a tap on a row opens, told by one of the open signals, or a message.
    /// Opens the item of a row by the row's key (wherever a refresh has moved it).
    Q_INVOKABLE void openItem(const QString &key);

    TodayActivity::ThumbContext thumbContext() const;

Q_SIGNALS:
    void cameraChanged();
    void kindChanged();
    void stateChanged();
    void openEvent(const QString &eventId);
    void openReview(const QString &reviewId);
    void openPlayback(const CameraDeviceEntity &camera);

private:
    QString keyOf(const QJsonObject &item) const;
    struct Load {
        QJsonArray items;
        QString error;
    };
    static Load succeeded(QJsonArray items);
    static Load failed(QString error);
    QCoro::Task<Load> load(CameraDeviceEntity camera, Kind kind);
    QCoro::Task<> runRefresh(LoadTicket ticket, bool initial);
    void apply(bool initial, const Load &result);
    void rebuildRows();
    void updateTimer();

    CameraDeviceEntity m_camera;
    Kind m_kind = Events;
    bool m_refreshing = false;
    QJsonArray m_items;
    TodayItemsModel *m_model;
    QTimer m_timer;
};
