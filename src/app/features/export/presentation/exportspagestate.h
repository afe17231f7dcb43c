#pragma once

#include "appservices.h"
#include "exportrecords.h"

#include <QAbstractListModel>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class ExportsPageState;

/// The rows the exports list shows, filtered and sorted.
class ExportRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ExportsPageState")

public:
    enum Role { ExportIdRole = Qt::UserRole + 1, TitleRole, CameraRole, TimeLineRole, DurationRole, RecordJsonRole };
    struct Row {
        QString exportId;
        QString title;
        QString camera;
        QString timeLine;
        QString duration; // "mm:ss" or "hh:mm:ss", empty without one
        QString recordJson;
        bool operator==(const Row &) const = default;
    };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows; }

private:
    QList<Row> m_rows;
};

/// Backs ExportsPage: the server's exports (the last list shows at once on the next visit), the
/// camera filter, the search and the sort, local names, the optimistic delete, the rename, the
/// refresh burst after a change and the ahead-of-time loads of thumbnails and videos.
class ExportsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(ExportRowsModel *rows READ rows CONSTANT FINAL)
    Q_PROPERTY(QStringList cameraOptions READ cameraOptions NOTIFY rowsChanged FINAL)
    /// "All" or the selected camera.
    Q_PROPERTY(QString cameraText READ cameraText NOTIFY filterChanged FINAL)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY filterChanged FINAL)
    Q_PROPERTY(Sort sort READ sort WRITE setSort NOTIFY filterChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged FINAL)
    Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged FINAL)
    /// The interval of the refresh burst; tests shorten it.
    Q_PROPERTY(int burstIntervalMs READ burstIntervalMs WRITE setBurstIntervalMs NOTIFY servicesChanged FINAL)

public:
    enum Sort { Newest, Oldest, NameAsc, NameDesc };
    Q_ENUM(Sort)
    static constexpr int kBurstTicks = 10;
    static constexpr int kThumbsAhead = 12;
    static constexpr int kVideosAhead = 4;
    static const QString kOverridesKey;

    explicit ExportsPageState(QObject *parent = nullptr);
    ~ExportsPageState() override;

    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);
    ExportRowsModel *rows() const { return m_rows; }
    QStringList cameraOptions() const;
    QString cameraText() const { return m_camera.isEmpty() ? QStringLiteral("All") : m_camera; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    Sort sort() const { return m_sort; }
    void setSort(Sort sort);
    bool loading() const { return m_loading > 0; }
    QString errorText() const { return m_error; }
    bool empty() const { return m_rows->rowCount() == 0; }
    int burstIntervalMs() const { return m_burst.interval(); }
    void setBurstIntervalMs(int ms) { m_burst.setInterval(ms); }
    int burstTicks() const { return m_burstTicks; }
    bool bursting() const { return m_burst.isActive(); }
    const QList<QJsonObject> &items() const { return m_items; }
    QMap<QString, QString> nameOverrides() const { return m_overrides; }

    /// Names, local overrides, the thumbnail folder, a silent refresh, then the burst.
    Q_INVOKABLE void start();
    Q_INVOKABLE void refresh(bool silent);
    /// The Refresh button and pull-to-refresh: a refresh that clears the error, then the burst.
    Q_INVOKABLE void refreshAndBurst();
    Q_INVOKABLE void startBurst();
    /// "All" (or an empty text) selects every camera.
    Q_INVOKABLE void chooseCamera(const QString &camera);
    Q_INVOKABLE void deleteExport(const QString &id);
    Q_INVOKABLE void renameExport(const QString &id, const QString &name);
    /// Starts the video download ahead of the player; false when the id is empty.
    Q_INVOKABLE bool prepareOpen(const QString &id);

    /// The list of the last refresh, kept for the process.
    static QList<QJsonObject> lastItems();
    /// Another account or server: the kept list, the memory thumbnails, the cached files and the
    /// local names of the previous one go.
    static void clearAccountData();

Q_SIGNALS:
    void servicesChanged();
    void rowsChanged();
    void filterChanged();
    void loadingChanged();
    void errorTextChanged();
    /// A transient message to show.
    void message(const QString &text);
    void refreshFinished();

private:
    QCoro::Task<> runRefresh(bool silent);
    QCoro::Task<> runDelete(QString id);
    QCoro::Task<> runRename(QString id, QString name);
    QCoro::Task<> runBurstTick();
    void noteAccount();
    void loadOverrides();
    void saveOverrides();
    void setItems(QList<QJsonObject> items);
    void rebuild();
    void prewarm(const QList<QJsonObject> &list);
    void prewarmPlayback(const QJsonObject &record);
    QJsonObject recordOf(const QString &id) const;
    std::shared_ptr<FrigateApiClient> client() const;
    QString text(const char *key) const;

    QPointer<AppServices> m_services;
    ExportRowsModel *m_rows;
    QList<QJsonObject> m_items;
    QMap<QString, QString> m_overrides;
    QString m_camera;
    QString m_query;
    Sort m_sort = Newest;
    int m_loading = 0;
    QString m_error;
    QTimer m_burst;
    int m_burstTicks = 0;
    QSet<QString> m_thumbIds;
    QSet<QString> m_playbackIds;
    // Refreshes overlap: an answer counts only when it started after the last local deletion and
    // is newer than the one shown.
    quint64 m_refreshSerial = 0;
    quint64 m_appliedSerial = 0;
    // Shared with running refreshes, which may end after the page.
    std::shared_ptr<quint64> m_deleteBarrier = std::make_shared<quint64>(0);
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
