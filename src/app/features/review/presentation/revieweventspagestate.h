#pragma once

#include "cameradeviceentity.h"
#include "pagestate.h"
#include "providersubscription.h"
#include "reviewitem.h"
#include "reviewloader.h"
#include "reviewrowsmodel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class Provider;

/// Backs ReviewEventsPage: one day of the server's activity in four tabs, the two-stage load (only
/// the newest counts), the day, time window and filters, marking reviewed, opening and deleting
/// items. Its requests end with the page. Everything runs on the UI thread.
class ReviewEventsPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    /// The tab to start on (a ReviewType value).
    Q_PROPERTY(int initialType READ initialType WRITE setInitialType NOTIFY changed FINAL)
    Q_PROPERTY(int type READ type NOTIFY changed FINAL)
    Q_PROPERTY(bool showReviewed READ showReviewed NOTIFY changed FINAL)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed FINAL)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed FINAL)
    Q_PROPERTY(bool loadedOnce READ loadedOnce NOTIFY changed FINAL)
    Q_PROPERTY(bool marking READ marking NOTIFY changed FINAL)
    Q_PROPERTY(Body body READ body NOTIFY changed FINAL)
    /// Per tab in tab order: what its chip shows.
    Q_PROPERTY(QList<int> counts READ counts NOTIFY changed FINAL)
    Q_PROPERTY(QList<int> motionHourCounts READ motionHourCounts NOTIFY changed FINAL)
    Q_PROPERTY(int selectedMotionHour READ selectedMotionHour NOTIFY changed FINAL)
    /// The ids "Mark these items reviewed" sends; the button shows while there are some.
    Q_PROPERTY(int markCount READ markCount NOTIFY changed FINAL)
    Q_PROPERTY(bool markOffered READ markOffered NOTIFY changed FINAL)
    Q_PROPERTY(QDate day READ day NOTIFY changed FINAL)
    /// Local midnight of the day, for the date picker.
    Q_PROPERTY(QDateTime dayStart READ dayStart NOTIFY changed FINAL)
    Q_PROPERTY(QString dayText READ dayText NOTIFY changed FINAL)
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY changed FINAL)
    Q_PROPERTY(bool hasTimeWindow READ hasTimeWindow NOTIFY changed FINAL)
    Q_PROPERTY(QString fromText READ fromText NOTIFY changed FINAL)
    Q_PROPERTY(QString toText READ toText NOTIFY changed FINAL)
    Q_PROPERTY(QList<QString> selectedCameras READ selectedCameras NOTIFY changed FINAL)
    Q_PROPERTY(QList<QString> selectedLabels READ selectedLabels NOTIFY changed FINAL)
    Q_PROPERTY(QList<QString> allCameras READ allCameras NOTIFY changed FINAL)
    Q_PROPERTY(QList<QString> allLabels READ allLabels NOTIFY changed FINAL)
    Q_PROPERTY(int columns READ columns NOTIFY geometryChanged FINAL)
    Q_PROPERTY(qreal tileAspect READ tileAspect NOTIFY geometryChanged FINAL)
    Q_PROPERTY(bool wide READ wide NOTIFY geometryChanged FINAL)
    Q_PROPERTY(bool compact READ compact NOTIFY geometryChanged FINAL)
    Q_PROPERTY(ReviewRowsModel *rows READ rows CONSTANT FINAL)
    /// Start times (epoch seconds) of the hour list's items, for the hour rail.
    Q_PROPERTY(QList<qreal> shownStartTimes READ shownStartTimes NOTIFY changed FINAL)

public:
    enum Body { Spinner, Failed, Empty, HourList, MotionOverview };
    Q_ENUM(Body)

    static constexpr int kRefreshMs = 12000;

    explicit ReviewEventsPageState(QObject *parent = nullptr);
    ~ReviewEventsPageState() override;

    int initialType() const { return m_initialType; }
    void setInitialType(int type);

    int type() const { return m_type; }
    bool showReviewed() const { return m_query.showReviewed; }
    bool refreshing() const { return m_refreshing; }
    bool syncing() const { return m_syncing; }
    bool loadedOnce() const { return m_loadedOnce; }
    bool marking() const { return m_marking; }
    Body body() const { return m_body; }
    QList<int> counts() const { return m_counts; }
    QList<int> motionHourCounts() const { return m_motionCounts; }
    int selectedMotionHour() const { return m_selectedMotionHour; }
    int markCount() const { return static_cast<int>(m_visibleReviewIds.size()); }
    bool markOffered() const;
    QDate day() const { return m_query.day; }
    QDateTime dayStart() const { return m_query.day.startOfDay(); }
    QString dayText() const;
    QString rangeText() const;
    bool hasTimeWindow() const { return m_query.from || m_query.to; }
    QString fromText() const;
    QString toText() const;
    QStringList selectedCameras() const { return m_query.cameras; }
    QStringList selectedLabels() const { return m_query.labels; }
    QStringList allCameras() const;
    QStringList allLabels() const;
    int columns() const;
    qreal tileAspect() const;
    bool wide() const { return windowWidth() >= 1180; }
    bool compact() const { return windowWidth() < 420; }
    ReviewRowsModel *rows() const { return m_rows; }
    QList<qreal> shownStartTimes() const { return m_shownStarts; }

    /// The shown tab's tile at a place in drawing order (an empty tile past the end).
    ReviewTile tileAt(int index) const;
    /// The list row of an hour's header, -1 when that hour has none.
    Q_INVOKABLE int rowOfHour(int hour) const { return m_rows->headerRowOf(hour); }

    Q_INVOKABLE void selectType(int type);
    Q_INVOKABLE void prevDay();
    Q_INVOKABLE void nextDay();
    void setDay(QDate day);
    /// The date picker's choice: its local calendar day counts.
    Q_INVOKABLE void pickDay(const QDateTime &day) { setDay(day.date()); }
    /// "HH:mm" texts, either may be empty; returns the refusal text, "" when applied.
    Q_INVOKABLE QString setTimeWindow(const QString &from, const QString &to);
    Q_INVOKABLE void clearTimeWindow();
    Q_INVOKABLE void applyFilters(const QList<QString> &cameras, const QList<QString> &labels, int type);
    Q_INVOKABLE void resetFilters();
    Q_INVOKABLE void toggleShowReviewed();
    /// The Refresh button: a new query.
    Q_INVOKABLE void refreshButton();
    /// Pull-to-refresh and Retry.
    Q_INVOKABLE void pullRefresh();
    Q_INVOKABLE void jumpToMotionHour(int hour);
    Q_INVOKABLE void markVisibleReviewed();
    /// What the review detail reported: true marks the item here too.
    Q_INVOKABLE void setReviewedLocal(const QString &id);
    /// Open and delete act on the tile the user chose (its id and source), wherever a refresh
    /// has moved it since.
    Q_INVOKABLE void openTile(const ReviewTile &tile);
    Q_INVOKABLE void deleteTile(const ReviewTile &tile);

    /// Applies lists as a finished full load does (the merge benchmark).
    void showLists(ReviewLoader::Lists lists);
    /// The tiles of the shown tab, in drawing order.
    int tileCount() const { return static_cast<int>(m_tilePlaces.size()); }

    // The rules of the layout, for tests.
    static int columnsFor(qreal windowWidth);
    static qreal listAspectFor(qreal windowWidth);
    static qreal motionAspectFor(qreal windowWidth);

Q_SIGNALS:
    void geometryChanged();
    void changed();
    void openEvent(const QString &eventId);
    void openReview(const QString &reviewId);
    void openPlayback(const CameraDeviceEntity &camera);
    /// A load, mark or delete has been applied (tests wait on it).
    void settled();

protected:
    /// The page is up: preference, warm-up, first load, the listener and the timer.
    void pageReady() override;

private:
    void followServices();
    void followWidth();
    void resetForNewQuery();
    void refresh(bool forceInitial = false, bool silent = false);
    /// The timer's and the foreground's silent reload, skipped while a load is under way.
    void backgroundRefresh();
    QCoro::Task<> startLoad(bool forceInitial, bool silent);
    QCoro::Task<> secondPass(LoadTicket ticket, ReviewQuery query, QStringList cameras);
    QCoro::Task<> warmupThenLoad();
    QCoro::Task<> runMark(QStringList ids);
    QCoro::Task<> runDelete(ReviewItem item);
    void applyLists(ReviewLoader::Lists lists);
    void keepMarkedHere();
    QStringList motionCameraNames() const;
    QList<CameraDeviceEntity> loadedCameras() const;
    void rebuild();
    void attachCameras();

    QPointer<Provider> m_cameras;
    ProviderSubscription m_camerasHold;
    QMetaObject::Connection m_clientChanges;
    QTimer m_timer;
    bool m_started = false;
    int m_columns = 0;

    int m_initialType = ReviewType::Events;
    ReviewType::Value m_type = ReviewType::Events;
    ReviewQuery m_query;
    bool m_refreshing = false;
    bool m_loadedOnce = false;
    bool m_syncing = false;
    bool m_marking = false;
    // A load of the current generation (warm-up, first or second pass) has not ended yet.
    bool m_inFlight = false;
    int m_selectedMotionHour = -1;

    QList<ReviewItem> m_eventItems;
    QList<ReviewItem> m_reviewItems;
    // Items marked reviewed from this page: an answer asked for before the server knew keeps them
    // marked (or hidden) instead of bringing them back until the next refresh.
    QSet<QString> m_markedHere;
    QList<ReviewItem> m_motionItems;

    // Derived at each rebuild.
    Body m_body = Spinner;
    QList<int> m_counts { 0, 0, 0, 0 };
    QList<int> m_motionCounts = QList<int>(24, 0);
    QStringList m_visibleReviewIds;
    QList<std::pair<int, int>> m_tilePlaces; // each tile's row and place in it, in drawing order
    QList<qreal> m_shownStarts;
    ReviewRowsModel *m_rows;
};
