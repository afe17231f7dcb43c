#pragma once

#include "cameraitemsmodel.h"
#include "cameralayoutcountnotifier.h"
#include "cameraviewmodenotifier.h"
#include "pagestate.h"
#include "providersubscription.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
class AppLocalizations;
class Provider;

/// Backs CameraPage: the cameras in their order with their statuses, the body form for the view
/// mode and the window width, the dashboard's geometry, the live flag of the thumbnails, and the
/// refresh. The thumbnails pause while another page covers this one. Everything runs on the UI
/// thread.
class CameraPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    /// The width the dashboard is offered; the window width while it is 0.
    Q_PROPERTY(qreal offeredWidth READ offeredWidth WRITE setOfferedWidth NOTIFY geometryChanged FINAL)
    Q_PROPERTY(bool tablet READ tablet NOTIFY geometryChanged FINAL)
    Q_PROPERTY(qreal padding READ padding NOTIFY geometryChanged FINAL)
    Q_PROPERTY(int dashboardColumns READ dashboardColumns NOTIFY geometryChanged FINAL)
    /// Width to height of a dashboard cell.
    Q_PROPERTY(qreal dashboardAspect READ dashboardAspect NOTIFY geometryChanged FINAL)
    Q_PROPERTY(qreal dashboardGap READ dashboardGap NOTIFY geometryChanged FINAL)
    Q_PROPERTY(int rowThumbWidth READ rowThumbWidth NOTIFY geometryChanged FINAL)
    Q_PROPERTY(int rowThumbHeight READ rowThumbHeight NOTIFY geometryChanged FINAL)
    /// The empty space above and below the first load's spinner.
    Q_PROPERTY(int loadingSpace READ loadingSpace CONSTANT FINAL)
    Q_PROPERTY(Body body READ body NOTIFY bodyChanged FINAL)
    Q_PROPERTY(Form form READ form NOTIFY formChanged FINAL)
    Q_PROPERTY(int viewMode READ viewModeValue NOTIFY formChanged FINAL)
    /// Every camera, Birdseye cameras first.
    Q_PROPERTY(CameraItemsModel *allCameras READ allCameras CONSTANT FINAL)
    /// The first Birdseye camera (if any), then every camera that is not Birdseye.
    Q_PROPERTY(CameraItemsModel *dashboardCameras READ dashboardCameras CONSTANT FINAL)
    /// The cameras that are not Birdseye.
    Q_PROPERTY(CameraItemsModel *plainCameras READ plainCameras CONSTANT FINAL)
    Q_PROPERTY(bool hasHero READ hasHero NOTIFY bodyChanged FINAL)
    Q_PROPERTY(CameraDeviceEntity heroCamera READ heroCamera NOTIFY bodyChanged FINAL)
    /// True: thumbnails choose their stream; false: periodic snapshots.
    Q_PROPERTY(bool liveEnabled READ liveEnabled NOTIFY liveEnabledChanged FINAL)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged FINAL)
    Q_PROPERTY(int unreadCount READ unreadCount WRITE setUnreadCount NOTIFY unreadCountChanged FINAL)
    Q_PROPERTY(QString unreadBadge READ unreadBadge NOTIFY unreadCountChanged FINAL)

public:
    enum Body { Loading, Failed, Empty, Ready };
    Q_ENUM(Body)
    enum Form { Dashboard, PhoneGrid, LargeList, List };
    Q_ENUM(Form)
    /// The view modes as the sheet offers them (the values of CameraViewModeNotifier::Mode).
    enum ViewChoice {
        ListMode = CameraViewModeNotifier::List,
        GridMode = CameraViewModeNotifier::Grid,
        LargeListMode = CameraViewModeNotifier::LargeList
    };
    Q_ENUM(ViewChoice)

    static constexpr int kLiveAgainMs = 900;
    static constexpr int kRefreshSettleMs = 120;

    explicit CameraPageState(QObject *parent = nullptr);
    ~CameraPageState() override;

    qreal offeredWidth() const { return m_offeredWidth; }
    void setOfferedWidth(qreal width);

    bool tablet() const;
    qreal padding() const;
    int dashboardColumns() const;
    qreal dashboardAspect() const;
    qreal dashboardGap() const;
    int rowThumbWidth() const { return tablet() ? 132 : 102; }
    int rowThumbHeight() const { return tablet() ? 74 : 58; }
    int loadingSpace() const { return 180; }

    Body body() const { return m_body; }
    Form form() const;
    CameraViewModeNotifier::Mode viewMode() const;
    int viewModeValue() const { return viewMode(); }
    CameraItemsModel *allCameras() const { return m_all; }
    CameraItemsModel *dashboardCameras() const { return m_dashboard; }
    CameraItemsModel *plainCameras() const { return m_plain; }
    bool hasHero() const { return m_hero.has_value(); }
    CameraDeviceEntity heroCamera() const { return m_hero.value_or(CameraDeviceEntity {}); }
    bool liveEnabled() const { return m_live; }
    bool refreshing() const { return m_refreshing; }
    int unreadCount() const { return m_unread; }
    void setUnreadCount(int count);
    QString unreadBadge() const { return badgeText(m_unread); }

    /// Reloads cameras and statistics; the previous list stays until the new one is there.
    Q_INVOKABLE void refreshAll();
    Q_INVOKABLE void setViewMode(int mode);
    /// The live flag goes off and the page learns what to open: the grid's cell count, or 1 or
    /// less for the single-camera player.
    Q_INVOKABLE int openByLayout();

    // The rules, for tests and the grid.
    static bool isBirdseye(const CameraDeviceEntity &camera);
    static QList<CameraDeviceEntity> ordered(const QList<CameraDeviceEntity> &cameras);
    static QString badgeText(int unread);
    struct DashboardGeometry {
        int columns;
        qreal aspect;
        qreal gap;
    };
    static DashboardGeometry dashboardGeometry(qreal offeredWidth, qreal padding);
    /// The status text of a camera from loaded statistics.
    static QString
    statusFromStats(const AppLocalizations *l10n, const CameraDeviceEntity &camera, const QJsonObject &stats);
    static CameraStatus::Class classify(const AppLocalizations *l10n, const QString &statusText);

Q_SIGNALS:
    void geometryChanged();
    void bodyChanged();
    void formChanged();
    void liveEnabledChanged();
    void refreshingChanged();
    void unreadCountChanged();

protected:
    void pageReady() override;

private:
    void attach();
    void update();
    void followWidth();
    void followCovered();
    void setLive(bool live);

    QPointer<Provider> m_cameras;
    QPointer<Provider> m_stats;
    QPointer<ValueProvider<int>> m_unreadProvider;
    ProviderSubscription m_camerasHold;
    ProviderSubscription m_statsHold;
    QPointer<CameraViewModeNotifier> m_viewMode;
    QPointer<CameraLayoutCountNotifier> m_layoutCount;
    qreal m_offeredWidth = 0;
    bool m_tablet = false; // at the last width
    Body m_body = Loading;
    std::optional<CameraDeviceEntity> m_hero;
    CameraItemsModel *m_all;
    CameraItemsModel *m_dashboard;
    CameraItemsModel *m_plain;
    bool m_live = true;
    bool m_seen = false; // uncovered at least once
    bool m_refreshing = false;
    // A refresh keeps the previous body until the providers have answered.
    bool m_keepPrevious = false;
    int m_unread = 0;
    QTimer m_liveTimer;
    QTimer m_refreshTimer;
};
