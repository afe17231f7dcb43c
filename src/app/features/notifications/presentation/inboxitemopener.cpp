/*
 * Turns an inbox item into a screen. open() reads ids, camera and time out of the item, then tries
 * review, event, camera and review list in turn, stopping at the first that is shown. Each try
 * goes through showScreen(), which calls the navigator by way of push() and may then suspend until
 * checkDepth() sees the screen gone. Coroutines can outlive the opener, so those that go on to use
 * members keep a copy of the m_alive pointer and test it after an await.
 */
#include "inboxitemopener.h"

#include "appservices.h"
#include "camerasprovider.h"
#include "camerastate.h"
#include "frigateapiclient.h"
#include "inboxtargets.h"
#include "log.h"
#include "providersubscription.h"
#include "reviewtype.h"

#include <QCoroSignal>
#include <QJSEngine>
#include <QJSValue>

#include <algorithm>

namespace
{
bool searchesReviews(NotificationInboxKind kind)
{
    return kind == NotificationInboxKind::Alert || kind == NotificationInboxKind::Detection;
}

int reviewTypeOf(NotificationInboxKind kind)
{
    switch (kind) {
    case NotificationInboxKind::Alert:
        return ReviewType::Alerts;
    case NotificationInboxKind::Detection:
        return ReviewType::Detections;
    default:
        return ReviewType::Events;
    }
}
} // namespace

InboxItemOpener::InboxItemOpener(AppServices *services, Wait wait, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_wait(wait)
{
}

InboxItemOpener::~InboxItemOpener()
{
    *m_alive = false;
    // The flag is already down here, so a coroutine resumed by the cancel or by the lines below
    // reads false from its shared copy.
    m_scope.cancel();
    // An opening waiting for its screen ends here; it touches nothing of this opener any more.
    Q_EMIT screenDone();
    resumeScreenWaiters();
}

void InboxItemOpener::resumeScreenWaiters()
{
    // The vector is emptied before the first resume, since a resumed coroutine may show another
    // screen and store a new handle, or destroy this opener. The loop runs over the taken handles
    // alone.
    for (const auto waiter : std::exchange(m_screenWaiters, {}))
        waiter.resume();
}

bool InboxItemOpener::push(const QString &page, const QVariantMap &properties)
{
    QObject *navigator = m_services ? m_services->navigator() : nullptr;
    QJSEngine *engine = navigator ? qjsEngine(navigator) : nullptr;
    if (!engine) {
        Log::w(lcNotify, QStringLiteral("open ") + page + QStringLiteral(" failed: no window"));
        return false;
    }
    // Called as QML calls it, so the properties reach the page as a JS object.
    QJSValue self = engine->newQObject(navigator);
    const QJSValue opened =
        self.property(QStringLiteral("open")).callWithInstance(self, { page, engine->toScriptValue(properties) });
    if (opened.isError()) {
        Log::w(lcNotify, QStringLiteral("open ") + page + QStringLiteral(" failed: ") + opened.toString());
        return false;
    }
    // A returned object is the sign of success; null or undefined, as from a navigator without a
    // callable `open`, counts as not shown and is not logged.
    return opened.toQObject() != nullptr;
}

void InboxItemOpener::checkDepth()
{
    if (m_waitDepth < 0)
        return;
    // Pages opened on top of the awaited one do not end the wait. With a depth of 1 before the
    // push, the page makes it 2 and a further page 3; going back to 2 still waits, and 1 ends it.
    // A destroyed navigator has already nulled m_waitingOn, so that case falls through and ends
    // the wait too.
    if (m_waitingOn && m_waitingOn->property("depth").toInt() > m_waitDepth)
        return;
    if (m_waitingOn)
        disconnect(m_waitingOn, nullptr, this, nullptr);
    // The wait's state is cleared before the signal and the resumptions, because code they run may
    // start a new wait in these same fields.
    m_waitingOn = nullptr;
    m_waitDepth = -1;
    Q_EMIT screenDone();
    resumeScreenWaiters();
}

QCoro::Task<bool> InboxItemOpener::showScreen(QString page, QVariantMap properties)
{
    const auto alive = m_alive;
    QObject *navigator = m_services ? m_services->navigator() : nullptr;
    if (!navigator)
        co_return false;
    // Must be read before the push: this is the level at which the new page counts as closed.
    const int depth = navigator->property("depth").toInt();
    if (!push(page, properties))
        co_return false;
    // Without a deeper stack there is no closing to wait for, so an unchanged depth completes at
    // once even for UntilClosed.
    if (m_wait == Wait::UntilShown || navigator->property("depth").toInt() <= depth)
        co_return true;
    // Closed once the stack is back at the depth it had: the page's own back, or a reset.
    m_waitingOn = navigator;
    // Navigator and depth are single fields, so waits on one opener must not overlap.
    m_waitDepth = depth;
    // Connected by name, since the navigator is known here as a plain QObject, which has no
    // depthChanged to point at.
    connect(navigator, SIGNAL(depthChanged()), this, SLOT(checkDepth()));
    connect(navigator, &QObject::destroyed, this, &InboxItemOpener::checkDepth);
    struct ScreenClosed {
        InboxItemOpener *opener;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { opener->m_screenWaiters.push_back(waiter); }
        void await_resume() const noexcept { }
    };
    co_await ScreenClosed { this };
    co_return *alive;
}

QCoro::Task<> InboxItemOpener::ensureApiReady()
{
    const auto client = m_services ? m_services->apiClient() : nullptr;
    if (!client) {
        Log::w(lcNotify, QStringLiteral("ensure api ready failed: no server client"));
        co_return;
    }
    // Never fails; a session that could not be made shows in the request that follows.
    co_await client->ensureLoggedIn();
}

QCoro::Task<> InboxItemOpener::open(NotificationInboxItem item)
{
    const auto alive = m_alive;
    const QString raw = item.payload.value_or(QString()).trimmed();
    co_await ensureApiReady();
    if (!*alive)
        co_return;
    Log::d(lcNotify,
        QStringLiteral("notification payload raw = %1, kind = %2").arg(raw, notificationKindName(item.kind)));

    auto reading = InboxTargets::read(item);
    // Ids reach page paths: text that is not id-like is not opened at all.
    for (auto *id : { &reading.reviewId, &reading.eventId }) {
        // A dropped id counts as absent from here on, so a rejected review id still leaves the
        // event and the camera to try.
        if (*id && !InboxTargets::isIdLike(**id)) {
            Log::w(lcNotify, QStringLiteral("skip unsafe id from notification"));
            id->reset();
        }
    }
    const auto reviewId = reading.reviewId;
    const auto eventId = reading.eventId;
    const auto camera = reading.camera;
    const bool search = searchesReviews(item.kind);
    const auto openReview = [this](const QString &id) {
        return showScreen(QStringLiteral("ReviewDetailPage"), { { QStringLiteral("reviewId"), id } });
    };

    if (reviewId) {
        if (InboxTargets::looksLikeRealReviewId(*reviewId)) {
            const bool shown = co_await openReview(*reviewId);
            if (shown || !*alive)
                co_return;
        } else {
            Log::d(lcNotify, QStringLiteral("skip invalid review id from notification: ") + *reviewId);
            // The time inside the id goes before the item's own here. The search also needs a
            // camera and an Alert or Detection item.
            auto at = InboxTargets::reviewLikeTimestamp(*reviewId);
            if (!at)
                at = reading.itemSeconds;
            if (at && camera && search) {
                const auto found = co_await findNearestReviewId(*camera, *at);
                if (!*alive)
                    co_return;
                if (found) {
                    const bool shown = co_await openReview(*found);
                    if (shown || !*alive)
                        co_return;
                }
            }
        }
    }
    if (eventId) {
        const QVariantMap properties { { QStringLiteral("eventId"), *eventId } };
        const bool shown = co_await showScreen(QStringLiteral("EventDetailPage"), properties);
        if (shown || !*alive)
            co_return;
    }
    // The order of times is turned round here. With 1000 in an unusable review id and 1060 on the
    // item, the branch above searches near 1000 and this one near 1060.
    if (camera) {
        auto at = reading.itemSeconds;
        if (!at && reviewId)
            at = InboxTargets::reviewLikeTimestamp(*reviewId);
        if (at && search) {
            const auto found = co_await findNearestReviewId(*camera, *at);
            if (!*alive)
                co_return;
            if (found) {
                const bool shown = co_await openReview(*found);
                if (shown || !*alive)
                    co_return;
            }
        }
        const bool shown = co_await openCameraByName(*camera);
        if (shown || !*alive)
            co_return;
    }
    // Motion and Other have no list to fall back on. One whose id failed to open meets neither
    // this condition nor the next and ends without a message from here.
    if (!reviewId && !eventId
        && (item.kind == NotificationInboxKind::Motion || item.kind == NotificationInboxKind::Other)) {
        Q_EMIT message(raw.isEmpty() ? AppServices::textFor(m_services, "notify.nothingToOpen")
                                     : AppServices::textFor(m_services, "notify.unsupported") + raw);
        co_return;
    }
    // Last resort for the remaining kinds: a Detection without ids or camera lands in the list
    // with ReviewType::Detections as its initialType. The result is not used, as nothing is left
    // to try.
    if (item.kind == NotificationInboxKind::Event || search) {
        const QVariantMap properties { { QStringLiteral("initialType"), reviewTypeOf(item.kind) } };
        co_await showScreen(QStringLiteral("ReviewEventsPage"), properties);
    }
}

QCoro::Task<std::optional<QString>> InboxItemOpener::findNearestReviewId(QString camera, double seconds)
{
    const auto alive = m_alive;
    const auto client = m_services ? m_services->apiClient() : nullptr;
    // The scope handle lets the destructor cancel a search under way. A failed search emits a
    // message and, like an empty result, returns no id, so open() moves on to its next choice.
    const auto result = co_await InboxTargets::searchNearestReview(client, camera, seconds, m_scope.handle());
    if (!*alive)
        co_return std::nullopt;
    if (result.error) {
        Log::w(lcNotify, QStringLiteral("find nearest review failed: ") + *result.error);
        Q_EMIT message(AppServices::textFor(m_services, "notify.searchFailed") + *result.error);
        co_return std::nullopt;
    }
    co_return result.id;
}

QCoro::Task<std::optional<QList<CameraDeviceEntity>>> InboxItemOpener::cameras()
{
    const auto alive = m_alive;
    if (!m_services)
        co_return std::nullopt;
    QPointer<CamerasProvider> provider = CameraState::of(m_services)->camerasProvider();
    // Held in the coroutine frame, so the provider keeps a listener until the wait below is over.
    ProviderSubscription hold = provider->listen();
    while (provider && provider->loading()) {
        co_await qCoro(provider.data(), &Provider::changed);
        if (!*alive)
            co_return std::nullopt;
    }
    if (!provider || provider->hasError())
        co_return std::nullopt;
    co_return provider->value();
}

QCoro::Task<bool> InboxItemOpener::openCameraByName(QString name)
{
    const auto alive = m_alive;
    const auto list = co_await cameras();
    if (!*alive)
        co_return false;
    if (!list) {
        QString providerError;
        if (auto *state = m_services ? CameraState::of(m_services) : nullptr)
            providerError = state->camerasProvider()->errorText();
        Q_EMIT message(AppServices::textFor(m_services, "notify.openCameraFailed") + providerError);
        co_return false;
    }
    const QString target = InboxTargets::normalizeCamName(name);
    // Both sides are normalized before comparing, and an empty candidate never matches; otherwise
    // a blank name would pick the first camera with a blank field.
    const auto matches = [&target](const CameraDeviceEntity &camera) {
        for (const QString &candidate : { camera.id, camera.name, camera.frigateCamera }) {
            const QString normalized = InboxTargets::normalizeCamName(candidate);
            if (!normalized.isEmpty() && normalized == target)
                return true;
        }
        return false;
    };
    const auto found = std::find_if(list->cbegin(), list->cend(), matches);
    if (found == list->cend()) {
        Q_EMIT message(AppServices::textFor(m_services, "notify.cameraNotFound") + name);
        co_return false;
    }
    const QVariantMap properties { { QStringLiteral("camera"), QVariant::fromValue(*found) } };
    co_return co_await showScreen(QStringLiteral("CameraPlayerPage"), properties);
}
