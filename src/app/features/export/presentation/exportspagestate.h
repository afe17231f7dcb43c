#pragma once

#include "exportrecords.h"
#include "keyedlistmodel.h"
#include "pagestate.h"
#include "preferences.h"

#include <QAbstractListModel>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class ExportsPageState;

/// The rows the exports list shows, filtered and sorted, keyed by export id so a refresh changes
/// them in place.
class ExportRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ExportsPageState")

public:
    enum Role {
        ExportIdRole = Qt::UserRole + 1,
        TitleRole,
        CameraRole,
        TimeLineRole,
        DurationRole,
        ThumbKeyRole,
        ThumbCandidatesRole
    };
    struct Row {
        QString exportId;
        QString title;
        QString camera;
        QString timeLine;
        QString duration; // "mm:ss" or "hh:mm:ss", empty without one
        QString thumbKey; // the trimmed id: the name of the picture in the Exports folder
        QStringList thumbCandidates; // none without an id
        bool operator==(const Row &) const = default;
    };
    using KeyedListModel::KeyedListModel;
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
/// refresh burst after a change and the ahead-of-time downloads of videos. Its requests
/// belong to the page: when the page goes, they end.
class ExportsPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ExportRowsModel *rows READ rows CONSTANT FINAL)
    /// The cameras the filter offers; the page puts its own "All" before them.
    Q_PROPERTY(QStringList cameraOptions READ cameraOptions NOTIFY rowsChanged FINAL)
    /// The camera chosen, empty for every camera.
    Q_PROPERTY(QString camera READ camera NOTIFY filterChanged FINAL)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY filterChanged FINAL)
    Q_PROPERTY(Sort sort READ sort WRITE setSort NOTIFY filterChanged FINAL)
    Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged FINAL)
    /// The busy mark and a disabled Refresh: while a refresh the user asked for runs, or while
    /// nothing is shown yet. The burst's background refreshes show nothing.
    Q_PROPERTY(bool busyShown READ busyShown NOTIFY busyShownChanged FINAL)
    /// The interval of the refresh burst; tests shorten it.
    Q_PROPERTY(int burstIntervalMs READ burstIntervalMs WRITE setBurstIntervalMs NOTIFY servicesChanged FINAL)

public:
    enum Sort { Newest, Oldest, NameAsc, NameDesc };
    Q_ENUM(Sort)
    static constexpr int kBurstTicks = 10;
    static constexpr int kVideosAhead = 4;
    /// The local names of exports: a JSON object of export id to name, as compact text.
    static inline const PrefKey<QString> kOverridesKey { "exports.name_overrides", QStringLiteral("{}") };

    explicit ExportsPageState(QObject *parent = nullptr);
    ~ExportsPageState() override;

    ExportRowsModel *rows() const { return m_rows; }
    QStringList cameraOptions() const;
    QString camera() const { return m_camera; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    Sort sort() const { return m_sort; }
    void setSort(Sort sort);
    bool empty() const { return m_rows->rowCount() == 0; }
    bool busyShown() const { return m_askedLoads > 0 || (loading() && empty()); }
    int burstIntervalMs() const { return m_burst.interval(); }
    void setBurstIntervalMs(int ms) { m_burst.setInterval(ms); }
    int burstTicks() const { return m_burstTicks; }
    bool bursting() const { return m_burst.isActive(); }
    const QList<QJsonObject> &items() const { return m_items; }
    QMap<QString, QString> nameOverrides() const { return m_overrides; }

    /// Names, local overrides, a silent refresh, then the burst.
    Q_INVOKABLE void start();
    Q_INVOKABLE void refresh(bool silent);
    /// The Refresh button and pull-to-refresh: a refresh that clears the error, then the burst.
    Q_INVOKABLE void refreshAndBurst();
    Q_INVOKABLE void startBurst();
    /// An empty text selects every camera (a camera may well be named "All").
    Q_INVOKABLE void chooseCamera(const QString &camera);
    Q_INVOKABLE void deleteExport(const QString &id);
    Q_INVOKABLE void renameExport(const QString &id, const QString &name);
    /// Starts the video download ahead of the player; false when the id is empty.
    Q_INVOKABLE bool prepareOpen(const QString &id);

    /// Another account or server: the thumbnails, the cached files and the local names of
    /// the previous one go (the kept list is the services' ExportState's, which a logout empties).
    static void clearAccountData(AppServices *services);

Q_SIGNALS:
    void rowsChanged();
    void filterChanged();
    /// After every refresh: rows without a thumbnail look again.
    void refreshFinished();
    void busyShownChanged();

private:
    QCoro::Task<> runRefresh(bool silent);
    QCoro::Task<> runDelete(QString id);
    QCoro::Task<> runRename(QString id, QString name);
    QCoro::Task<> runBurstTick();
    void followServices();
    void noteAccount();
    /// The list a new page shows at once.
    void keep(const QList<QJsonObject> &items);
    void loadOverrides();
    void saveOverrides();
    void setItems(QList<QJsonObject> items);
    void rebuild();
    void prewarmPlayback(const QJsonObject &record);
    QJsonObject recordOf(const QString &id) const;

    ExportRowsModel *m_rows;
    QList<QJsonObject> m_items;
    QMap<QString, QString> m_overrides;
    QString m_camera;
    QString m_query;
    Sort m_sort = Newest;
    int m_loads = 0; // refreshes running
    int m_askedLoads = 0; // of them, the ones that are not silent
    QTimer m_burst;
    int m_burstTicks = 0;
    QSet<QString> m_playbackIds;
    // Refreshes overlap: an answer counts only when it started after the last local deletion and
    // is newer than the one shown.
    quint64 m_refreshSerial = 0;
    quint64 m_appliedSerial = 0;
    quint64 m_deleteBarrier = 0;
    QMetaObject::Connection m_clientChanges;
};
