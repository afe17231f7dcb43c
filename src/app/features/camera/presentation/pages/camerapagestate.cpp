#include "camerapagestate.h"

#include "applocalizations.h"
#include "appservices.h"
#include "camerastate.h"
#include "notificationsstate.h"
#include "responsivelayout.h"

CameraPageState::CameraPageState(QObject *parent)
    : PageState(parent)
    , m_all(new CameraItemsModel(this))
    , m_dashboard(new CameraItemsModel(this))
    , m_plain(new CameraItemsModel(this))
{
    m_liveTimer.setSingleShot(true);
    m_liveTimer.setInterval(kLiveAgainMs);
    connect(&m_liveTimer, &QTimer::timeout, this, [this] {
        setLive(true);
    });
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(kRefreshSettleMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        m_refreshing = false;
        Q_EMIT refreshingChanged();
    });
    connect(this, &PageState::windowWidthChanged, this, &CameraPageState::followWidth);
    connect(this, &PageState::coveredChanged, this, &CameraPageState::followCovered);
    connect(this, &PageState::textsChanged, this, &CameraPageState::update);
}

CameraPageState::~CameraPageState() = default;

void CameraPageState::pageReady()
{
    if (!covered())
        m_seen = true;
    attach();
}

void CameraPageState::followWidth()
{
    Q_EMIT geometryChanged();
    // Only the grid mode takes a different form on a tablet.
    if (tablet() == m_tablet)
        return;
    m_tablet = tablet();
    if (viewMode() == CameraViewModeNotifier::Grid)
        Q_EMIT formChanged();
}

void CameraPageState::setOfferedWidth(qreal width)
{
    if (qFuzzyCompare(m_offeredWidth, width))
        return;
    m_offeredWidth = width;
    Q_EMIT geometryChanged();
}

bool CameraPageState::tablet() const
{
    return ResponsiveLayout::isTablet(windowWidth());
}

qreal CameraPageState::padding() const
{
    if (!tablet())
        return 10;
    return windowWidth() >= 1200 ? 24 : 18;
}

CameraPageState::DashboardGeometry CameraPageState::dashboardGeometry(qreal offeredWidth, qreal padding)
{
    const qreal content = std::max<qreal>(0, offeredWidth - 2 * padding);
    const int columns = content >= 1500 ? 5 : content >= 1180 ? 4 : content >= 840 ? 3 : 2;
    const qreal aspect = content >= 1180 ? 16.0 / 9.2 : 16.0 / 9.4;
    const qreal gap = offeredWidth >= 1200 ? 16 : 14;
    return { columns, aspect, gap };
}

int CameraPageState::dashboardColumns() const
{
    return dashboardGeometry(m_offeredWidth > 0 ? m_offeredWidth : windowWidth(), padding()).columns;
}

qreal CameraPageState::dashboardAspect() const
{
    return dashboardGeometry(m_offeredWidth > 0 ? m_offeredWidth : windowWidth(), padding()).aspect;
}

qreal CameraPageState::dashboardGap() const
{
    return dashboardGeometry(m_offeredWidth > 0 ? m_offeredWidth : windowWidth(), padding()).gap;
}

CameraViewModeNotifier::Mode CameraPageState::viewMode() const
{
    return m_viewMode ? m_viewMode->mode() : CameraViewModeNotifier::Grid;
}

CameraPageState::Form CameraPageState::form() const
{
    switch (viewMode()) {
    case CameraViewModeNotifier::Grid:
        return tablet() ? Dashboard : PhoneGrid;
    case CameraViewModeNotifier::LargeList:
        return LargeList;
    case CameraViewModeNotifier::List:
        return List;
    }
    return List;
}

void CameraPageState::setViewMode(int mode)
{
    if (m_viewMode && mode >= CameraViewModeNotifier::List && mode <= CameraViewModeNotifier::LargeList)
        m_viewMode->setMode(static_cast<CameraViewModeNotifier::Mode>(mode));
}

void CameraPageState::attach()
{
    if (m_cameras)
        disconnect(m_cameras, nullptr, this, nullptr);
    if (m_stats)
        disconnect(m_stats, nullptr, this, nullptr);
    if (m_viewMode)
        disconnect(m_viewMode, nullptr, this, nullptr);
    if (m_unreadProvider)
        disconnect(m_unreadProvider, nullptr, this, nullptr);
    m_unreadProvider = nullptr;
    m_camerasHold.release();
    m_statsHold.release();
    m_cameras = nullptr;
    m_stats = nullptr;
    m_viewMode = nullptr;
    m_layoutCount = nullptr;
    if (services()) {
        auto *state = CameraState::of(services());
        m_cameras = state->camerasProvider();
        m_stats = state->cameraStatsProvider();
        m_camerasHold = m_cameras->listen();
        m_statsHold = m_stats->listen();
        connect(m_cameras, &Provider::changed, this, &CameraPageState::update);
        connect(m_stats, &Provider::changed, this, &CameraPageState::update);
        if (const auto notifier = state->cameraViewModeProvider()->value(); notifier && *notifier) {
            m_viewMode = notifier->get();
            connect(m_viewMode, &CameraViewModeNotifier::modeChanged, this, &CameraPageState::formChanged);
        }
        // Read now, so the stored count has arrived before the first tap asks for it.
        if (const auto notifier = state->cameraLayoutCountProvider()->value(); notifier && *notifier)
            m_layoutCount = notifier->get();
        // The bell shows the inbox's unread count.
        m_unreadProvider = NotificationsState::of(services())->notificationUnreadCountProvider();
        const auto readUnread = [this] {
            setUnreadCount(m_unreadProvider->value().value_or(0));
        };
        connect(m_unreadProvider, &Provider::changed, this, readUnread);
        readUnread();
    }
    update();
    Q_EMIT formChanged();
}

bool CameraPageState::isBirdseye(const CameraDeviceEntity &camera)
{
    const auto is = [](const QString &text) {
        return text.trimmed().toLower() == QLatin1String("birdseye");
    };
    return is(camera.id) || is(camera.name) || is(camera.frigateCamera);
}

QList<CameraDeviceEntity> CameraPageState::ordered(const QList<CameraDeviceEntity> &cameras)
{
    QList<CameraDeviceEntity> birdseye;
    QList<CameraDeviceEntity> others;
    for (const auto &camera : cameras)
        (isBirdseye(camera) ? birdseye : others).append(camera);
    return birdseye + others;
}

QString CameraPageState::badgeText(int unread)
{
    if (unread <= 0)
        return {};
    return unread >= 100 ? QStringLiteral("99+") : QString::number(unread);
}

QString CameraPageState::statusFromStats(const AppLocalizations *l10n,
    const CameraDeviceEntity &camera,
    const QJsonObject &stats)
{
    if (isBirdseye(camera))
        return QStringLiteral("Birdseye");
    return AppLocalizations::text(l10n,
        CameraStatsProvider::isOnline(stats, camera.frigateCamera) ? QStringLiteral("camera.statusOnline")
                                                                   : QStringLiteral("camera.statusOffline"));
}

CameraStatus::Class CameraPageState::classify(const AppLocalizations *l10n, const QString &statusText)
{
    const QString text = statusText.trimmed();
    const QString lower = text.toLower();
    const auto containsAny = [&](std::initializer_list<const char16_t *> words) {
        for (const char16_t *w : words) {
            if (text.contains(QStringView(w)))
                return true;
        }
        return false;
    };
    if (text == AppLocalizations::text(l10n, QStringLiteral("camera.statusOnline"))
        || lower.contains(QLatin1String("online")) || containsAny({ u"在线", u"在線", u"線上", u"线上" }))
        return CameraStatus::Online;
    if (text == AppLocalizations::text(l10n, QStringLiteral("camera.statusOffline"))
        || lower.contains(QLatin1String("offline")) || containsAny({ u"离线", u"離線", u"離綫", u"离綫" }))
        return CameraStatus::Offline;
    return CameraStatus::Other;
}

void CameraPageState::update()
{
    if (!m_cameras || !services()) {
        m_body = Loading;
        Q_EMIT bodyChanged();
        return;
    }
    auto *cameras = CameraState::of(services())->camerasProvider();
    auto *stats = CameraState::of(services())->cameraStatsProvider();
    const AppLocalizations *l10n = services()->localizations();
    const auto camerasStatus = cameras->status();
    const auto statsStatus = stats->status();
    // A refresh keeps what is shown until both answers are in.
    if (m_keepPrevious && m_body != Loading
        && (camerasStatus == Provider::Status::Loading || statsStatus == Provider::Status::Loading))
        return;
    m_keepPrevious = false;

    const Body before = m_body;
    if (camerasStatus == Provider::Status::Loading) {
        m_body = Loading;
        setErrorText({});
    } else if (camerasStatus == Provider::Status::Error) {
        // A failed refresh keeps the cameras on screen, with the error beside them.
        if (before != Ready)
            m_body = Failed;
        setErrorText(textFor("camera.loadFailed") + cameras->errorText());
    } else {
        const QList<CameraDeviceEntity> list = ordered(cameras->value().value_or(QList<CameraDeviceEntity> {}));
        m_body = list.isEmpty() ? Empty : Ready;
        setErrorText({});
        const std::optional<QJsonObject> statsValue =
            statsStatus == Provider::Status::Data ? stats->value() : std::nullopt;
        QList<CameraItem> all, dashboard, plain;
        m_hero.reset();
        for (const CameraDeviceEntity &camera : list) {
            CameraItem item { camera, isBirdseye(camera), {}, CameraStatus::Other };
            if (statsStatus == Provider::Status::Loading)
                item.statusText = textFor("camera.statusChecking");
            else if (!statsValue)
                item.statusText = textFor("camera.statusError");
            else
                item.statusText = statusFromStats(l10n, camera, *statsValue);
            item.status = classify(l10n, item.statusText);
            all.append(item);
            if (item.birdseye) {
                if (!m_hero) {
                    m_hero = camera;
                    dashboard.append(item);
                }
            } else {
                dashboard.append(item);
                plain.append(item);
            }
        }
        m_all->setItems(all);
        m_dashboard->setItems(dashboard);
        m_plain->setItems(plain);
    }
    Q_EMIT bodyChanged();
}

void CameraPageState::refreshAll()
{
    m_keepPrevious = m_body != Loading;
    m_refreshing = true;
    Q_EMIT refreshingChanged();
    m_refreshTimer.start();
    if (m_cameras)
        m_cameras->invalidate();
    if (m_stats)
        m_stats->invalidate();
    // The providers build on their next read; this reads them, so the requests leave now.
    update();
}

int CameraPageState::openByLayout()
{
    m_liveTimer.stop();
    setLive(false);
    return m_layoutCount ? m_layoutCount->count() : 1;
}

void CameraPageState::followCovered()
{
    if (!covered()) {
        m_seen = true;
        if (!m_live)
            m_liveTimer.start();
        return;
    }
    m_liveTimer.stop();
    // Covered before it was first seen (the shell made while the splash is still on top): nothing
    // was opened from here, so it goes live as soon as it shows.
    if (m_seen)
        setLive(false);
}

void CameraPageState::setLive(bool live)
{
    if (m_live == live)
        return;
    m_live = live;
    Q_EMIT liveEnabledChanged();
}

void CameraPageState::setUnreadCount(int count)
{
    if (m_unread == count)
        return;
    m_unread = count;
    Q_EMIT unreadCountChanged();
}
