#pragma once

#include "eventtilesmodel.h"
#include "exploreevents.h"
#include "pagestate.h"
#include "providersubscription.h"

#include <QDate>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class CamerasProvider;

/// Backs EventsPage, the Explore section: loads the server's events (newest first, narrowed to a
/// day, cameras and a label), reloads them every 15 s while nothing covers the page, deletes an
/// event, chooses cameras through a sheet and runs the face search from a picked picture.
/// A load's answer is dropped when a later load has started. UI thread only.
class EventsPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal windowHeight READ windowHeight WRITE setWindowHeight NOTIFY geometryChanged FINAL)
    /// Set by the page while one of its sheets or dialogs is open: like a page above it, that
    /// holds the timer's reloads.
    Q_PROPERTY(bool popupOpen READ popupOpen WRITE setPopupOpen NOTIFY popupOpenChanged FINAL)
    Q_PROPERTY(int columns READ columns NOTIFY geometryChanged FINAL)
    /// Tile width to height.
    Q_PROPERTY(qreal tileAspect READ tileAspect NOTIFY geometryChanged FINAL)
    Q_PROPERTY(int spacing READ spacing NOTIFY geometryChanged FINAL)
    Q_PROPERTY(int bottomInset READ bottomInset CONSTANT FINAL)

    Q_PROPERTY(Body body READ body NOTIFY loadStateChanged FINAL)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY loadStateChanged FINAL)
    Q_PROPERTY(bool loadedOnce READ loadedOnce NOTIFY loadStateChanged FINAL)
    Q_PROPERTY(EventTilesModel *events READ events CONSTANT FINAL)

    Q_PROPERTY(QString labelFilter READ labelFilter NOTIFY filtersChanged FINAL)
    Q_PROPERTY(bool hasDay READ hasDay NOTIFY filtersChanged FINAL)
    Q_PROPERTY(QString dayText READ dayText NOTIFY filtersChanged FINAL)
    Q_PROPERTY(QString cameraButtonText READ cameraButtonText NOTIFY filtersChanged FINAL)
    Q_PROPERTY(QStringList selectedCameras READ selectedCameras NOTIFY filtersChanged FINAL)
    // The date picker's bounds and first day, at local noon so any time zone reads the same day.
    Q_PROPERTY(QDateTime pickerFrom READ pickerFrom CONSTANT FINAL)
    Q_PROPERTY(QDateTime pickerTo READ pickerTo NOTIFY filtersChanged FINAL)
    Q_PROPERTY(QDateTime pickerStart READ pickerStart NOTIFY filtersChanged FINAL)

    // The camera sheet's working copy.
    Q_PROPERTY(QStringList sheetOptions READ sheetOptions NOTIFY sheetChanged FINAL)
    Q_PROPERTY(QStringList sheetChosen READ sheetChosen NOTIFY sheetChanged FINAL)

    // The event the delete sheet asks about.
    Q_PROPERTY(QString deleteId READ deleteId NOTIFY deleteInfoChanged FINAL)
    Q_PROPERTY(QString deleteCamera READ deleteCamera NOTIFY deleteInfoChanged FINAL)
    Q_PROPERTY(QString deleteTime READ deleteTime NOTIFY deleteInfoChanged FINAL)
    Q_PROPERTY(QString deleteLabel READ deleteLabel NOTIFY deleteInfoChanged FINAL)
    Q_PROPERTY(QString deleteSubLabel READ deleteSubLabel NOTIFY deleteInfoChanged FINAL)

    // The face search.
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged FINAL)
    Q_PROPERTY(QString faceName READ faceName NOTIFY faceResultChanged FINAL)
    Q_PROPERTY(QString faceTitle READ faceTitle NOTIFY faceResultChanged FINAL)
    Q_PROPERTY(QString faceScoreText READ faceScoreText NOTIFY faceResultChanged FINAL)
    Q_PROPERTY(QUrl facePreview READ facePreview NOTIFY faceResultChanged FINAL)
    Q_PROPERTY(int facePreviewHeight READ facePreviewHeight CONSTANT FINAL)

public:
    enum Body { Loading, Empty, Ready };
    Q_ENUM(Body)

    static constexpr int kRefreshMs = 15000;
    /// Tests shorten the reload period; pages made afterwards use it.
    static void setRefreshIntervalForTests(int ms);
    /// Whether the reload timer runs (it stops while the application is hidden).
    bool timerRunning() const { return m_timer.isActive(); }

    explicit EventsPageState(QObject *parent = nullptr);
    ~EventsPageState() override;

    qreal windowHeight() const { return m_windowHeight; }
    void setWindowHeight(qreal height);
    bool popupOpen() const { return m_popupOpen; }
    void setPopupOpen(bool open);
    /// A page above this one, or one of its sheets, holds the timer's reloads.
    bool paused() const { return covered() || m_popupOpen; }

    struct GridShape {
        int columns;
        qreal aspect;
        int spacing;
    };
    static GridShape gridShape(qreal windowWidth, qreal windowHeight);
    int columns() const { return gridShape(windowWidth(), m_windowHeight).columns; }
    qreal tileAspect() const { return gridShape(windowWidth(), m_windowHeight).aspect; }
    int spacing() const { return gridShape(windowWidth(), m_windowHeight).spacing; }
    int bottomInset() const { return 18; }

    Body body() const;
    bool refreshing() const { return m_refreshing; }
    bool loadedOnce() const { return m_loadedOnce; }
    EventTilesModel *events() const { return m_events; }
    const ExploreEvents::Filters &filters() const { return m_filters; }

    QString labelFilter() const { return m_filters.label; }
    bool hasDay() const { return m_filters.day.has_value(); }
    QString dayText() const { return ExploreEvents::dayText(m_filters.day); }
    QString cameraButtonText() const;
    QStringList selectedCameras() const;
    QDateTime pickerFrom() const { return QDate(2020, 1, 1).startOfDay().addSecs(12 * 3600); }
    QDateTime pickerTo() const;
    QDateTime pickerStart() const;

    QStringList sheetOptions() const { return m_sheetOptions; }
    QStringList sheetChosen() const { return m_sheetChosen; }

    QString deleteId() const { return m_deleteId; }
    QString deleteCamera() const;
    QString deleteTime() const;
    QString deleteLabel() const;
    QString deleteSubLabel() const;

    bool searching() const { return m_searching; }
    QString faceName() const { return m_faceName; }
    QString faceTitle() const;
    QString faceScoreText() const;
    QUrl facePreview() const { return m_facePreview; }
    int facePreviewHeight() const { return 160; }

    /// One tick of the reload timer: a silent reload unless something covers the page.
    Q_INVOKABLE void tick();
    /// A visible reload (pull, refresh button, Retry).
    Q_INVOKABLE void refresh() { run(false, false); }
    Q_INVOKABLE void setQuickLabel(const QString &label);
    Q_INVOKABLE void pickDate(QDate day);
    /// The picker's day by its parts (month 1-12), free of time-zone conversions.
    Q_INVOKABLE void pickDay(int year, int month, int day) { pickDate(QDate(year, month, day)); }
    Q_INVOKABLE void clearDate();
    Q_INVOKABLE void setCameras(const QStringList &cameras);
    /// Gathers the sheet's options; cameraSheetReady() follows.
    Q_INVOKABLE void openCameraSheet();
    Q_INVOKABLE void setSheetAll(bool on);
    Q_INVOKABLE void setSheetCamera(const QString &camera, bool on);
    Q_INVOKABLE void applyCameraSheet();
    Q_INVOKABLE bool sheetHas(const QString &camera) const { return m_sheetChosen.contains(camera); }
    /// Fills the delete sheet's lines; false for an event that cannot be deleted now.
    Q_INVOKABLE bool prepareDelete(const QString &id);
    Q_INVOKABLE void deleteEvent(const QString &id);
    /// The detail screen opened from a tile has closed.
    Q_INVOKABLE void detailClosed() { run(false, true); }
    /// Starts a face search (the file dialog comes next); false while one runs.
    Q_INVOKABLE bool beginSearch();
    /// Sends the picture at `file` to the face recognition; faceResultReady() or message() follows.
    Q_INVOKABLE void searchByImage(const QUrl &file);
    Q_INVOKABLE void searchCancelled();
    /// The result sheet has closed; with `onlyPerson` the label filter becomes "person".
    Q_INVOKABLE void faceSheetClosed(bool onlyPerson);

Q_SIGNALS:
    void geometryChanged();
    void popupOpenChanged();
    void loadStateChanged();
    void filtersChanged();
    void sheetChanged();
    void cameraSheetReady();
    void deleteInfoChanged();
    void searchingChanged();
    void faceResultChanged();
    void faceResultReady();
    /// A load's request was sent (tests count them).
    void requestSent();

protected:
    void pageReady() override;

private:
    void run(bool forceInitial, bool silent);
    QCoro::Task<> load(bool forceInitial, bool silent);
    QCoro::Task<> gatherCameraOptions();
    QCoro::Task<> removeEvent(QString id);
    QCoro::Task<> recognise(QString path);
    void scheduleRefresh();
    void onApplicationState(Qt::ApplicationState state);
    QStringList buildCameraOptions() const;
    void setSearching(bool on);
    void followTexts();
    void setLoadState(bool loading, bool refreshing, const QString &error);

    QPointer<AppServices> m_attached;
    QPointer<CamerasProvider> m_cameras;
    ProviderSubscription m_camerasHold;
    qreal m_windowHeight = 0;
    bool m_popupOpen = false;
    bool m_started = false;
    bool m_paused = false;

    bool m_refreshing = false;
    bool m_loadedOnce = false;
    EventTilesModel *m_events;
    ExploreEvents::Filters m_filters;
    QSet<QString> m_deleting;
    QTimer m_timer;

    QStringList m_sheetOptions;
    QStringList m_sheetChosen;
    QString m_deleteId;
    std::optional<QJsonObject> m_deleteEvent;

    bool m_searching = false;
    QString m_faceName;
    std::optional<double> m_faceScore;
    QUrl m_facePreview;
};
