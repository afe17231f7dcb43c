/*
 * Chooses the cameras for a local birdseye grid and works out each cell's picture URL and the
 * grid's measures. It joins two inputs that arrive independently, the camera list from
 * CamerasProvider and the server configuration from the API client, and reports Loading until both
 * are there. Nothing derived is stored: view() and cells() filter and sort again on each read, and
 * cellsChanged announces any change of input. A change of client cancels the running configuration
 * request through m_scope before a new one starts.
 */
#include "birdseyelocalgridplayerstate.h"

#include "camerasprovider.h"
#include "camerastate.h"
#include "jsonvalues.h"
#include "mediaurls.h"
#include "servicesbinding.h"
#include "streamurls.h"

#include <QCoroTask>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace
{

// Reads the loose spellings a configuration may hold. The number 2 and the text " Yes " give true,
// "off" gives false, and the text "2" gives nullopt, which lets callers tell an unreadable value
// from a false one.
std::optional<bool> asBool(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0;
    if (v.isString()) {
        const QString t = v.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("on")
            || t == QLatin1String("1"))
            return true;
        if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("off")
            || t == QLatin1String("0"))
            return false;
    }
    return std::nullopt;
}

// Numbers are cut towards zero, so 2.9 becomes 2. Text must be a whole number: " 3 " gives 3,
// while "2.5" gives nullopt.
std::optional<int> asInt(const QJsonValue &v)
{
    if (v.isDouble())
        return static_cast<int>(std::trunc(v.toDouble()));
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// Tries the camera's names in order of preference and returns the first that has an object under
// "cameras". The result is nullopt both when that section is missing and when no name matches;
// visibleCameras keeps the camera in either case.
std::optional<QJsonObject> cameraConfig(const QJsonObject &config, const CameraDeviceEntity &camera)
{
    const QJsonValue cameras = config.value(QStringLiteral("cameras"));
    if (!cameras.isObject())
        return std::nullopt;
    QStringList names;
    for (const QString &n : { camera.frigateCamera.trimmed(), camera.id.trimmed(), camera.name.trimmed() }) {
        if (!n.isEmpty() && !names.contains(n))
            names << n;
    }
    for (const QString &n : names) {
        const QJsonValue c = cameras.toObject().value(n);
        if (c.isObject())
            return c.toObject();
    }
    return std::nullopt;
}

// Takes the first name that is not blank without checking it against the configuration, so it can
// differ from the name cameraConfig matched.
QString cameraKey(const CameraDeviceEntity &camera)
{
    for (const QString &n : { camera.frigateCamera.trimmed(), camera.id.trimmed(), camera.name.trimmed() }) {
        if (!n.isEmpty())
            return n;
    }
    return {};
}

} // namespace

BirdseyeLocalGridPlayerState::BirdseyeLocalGridPlayerState(QObject *parent)
    : QObject(parent)
{
}

BirdseyeLocalGridPlayerState::~BirdseyeLocalGridPlayerState()
{
    // The continuation in loadConfig captures this and checks the scope first, so cancelling keeps
    // a late answer from touching a destroyed object.
    m_scope->cancel();
}

void BirdseyeLocalGridPlayerState::setServices(AppServices *services)
{
    if (!ServicesBinding::rebind(m_services, services, this, &BirdseyeLocalGridPlayerState::clientChanged))
        return;
    Q_EMIT servicesChanged();
    // The old provider is reachable only through the hold, so it has to be disconnected before the
    // hold is cleared. Otherwise its changes would still trigger readCameras.
    if (Provider *old = m_camerasHold.provider())
        disconnect(old, nullptr, this, nullptr);
    m_camerasHold = {};
    if (m_services) {
        CamerasProvider *cameras = CameraState::of(m_services)->camerasProvider();
        m_camerasHold = cameras->listen();
        connect(cameras, &Provider::changed, this, &BirdseyeLocalGridPlayerState::readCameras);
    }
    // Before completion nothing is loaded here; componentComplete does the first load once the
    // properties are set.
    if (m_complete)
        clientChanged();
}

void BirdseyeLocalGridPlayerState::setThumbnail(bool thumbnail)
{
    if (m_thumbnail == thumbnail)
        return;
    m_thumbnail = thumbnail;
    Q_EMIT thumbnailChanged();
    Q_EMIT cellsChanged();
}

void BirdseyeLocalGridPlayerState::componentComplete()
{
    m_complete = true;
    readCameras();
    loadConfig();
}

void BirdseyeLocalGridPlayerState::clientChanged()
{
    // Another server: its configuration, and its camera list once the provider has it.
    m_scope->cancel();
    m_scope = std::make_unique<RequestScope>();
    // An unset configuration means not loaded yet and puts the view back to Loading, unlike an
    // empty object, which counts as loaded.
    m_config.reset();
    readCameras();
    loadConfig();
}

// Without a provider the list is empty and not loading, so the view does not wait for cameras that
// cannot come.
void BirdseyeLocalGridPlayerState::readCameras()
{
    CamerasProvider *provider = m_services ? CameraState::of(m_services)->camerasProvider() : nullptr;
    if (!provider) {
        m_cameras.clear();
        m_camerasLoading = false;
        m_camerasError.clear();
    } else {
        // Reading builds it when needed; a build that completes later arrives through changed().
        m_camerasLoading = provider->loading();
        m_camerasError = provider->hasError() ? provider->errorText() : QString();
        m_cameras = provider->value().value_or(QList<CameraDeviceEntity>());
    }
    Q_EMIT cellsChanged();
}

void BirdseyeLocalGridPlayerState::loadConfig()
{
    const auto client = m_services ? m_services->apiClient() : nullptr;
    if (!client) {
        // An empty object instead of an unset value, so that view() can leave Loading although no
        // request is made.
        m_config = QJsonObject();
        Q_EMIT cellsChanged();
        return;
    }
    // Read once per client; any failure counts as an empty configuration (every camera takes part).
    const auto scope = m_scope->handle();
    client->getConfig(scope).then([this, scope](ApiResult<QJsonObject> result) {
        // Checked before any member is used: the answer may belong to an earlier client or arrive
        // after destruction.
        if (scope.cancelled())
            return;
        m_config = result ? *result : QJsonObject();
        Q_EMIT cellsChanged();
    });
}

// Loading is tested first because m_config may be dereferenced only once it is set. A list in
// which no camera takes part counts as Failed, with its own text in errorDetail().
BirdseyeLocalGridPlayerState::View BirdseyeLocalGridPlayerState::view() const
{
    if (!m_config || m_camerasLoading)
        return Loading;
    if (!m_camerasError.isEmpty() || visibleCameras(m_cameras, *m_config, m_thumbnail).isEmpty())
        return Failed;
    return Grid;
}

QString BirdseyeLocalGridPlayerState::errorDetail() const
{
    if (!m_camerasError.isEmpty())
        return QStringLiteral("Birdseye local grid failed: ") + m_camerasError;
    return QStringLiteral("Birdseye has no enabled cameras.");
}

QVariantList BirdseyeLocalGridPlayerState::cells() const
{
    QVariantList out;
    if (view() != Grid)
        return out;
    // m_config is known to be set here, since view() returns Grid only then.
    for (const CameraDeviceEntity &camera : visibleCameras(m_cameras, *m_config, m_thumbnail)) {
        const QString url = cellUrl(camera);
        out << QVariantMap { { QStringLiteral("id"), camera.id },
            { QStringLiteral("url"), url },
            { QStringLiteral("cacheKey"), QStringLiteral("birdseye-local-") + camera.id + QStringLiteral("::") + url },
            { QStringLiteral("identity"), QStringLiteral("birdseye-local-cell-") + camera.id + QLatin1Char('-') + url },
            { QStringLiteral("interval"), cellInterval() } };
    }
    return out;
}

// Asks for a picture height of 360 for tiles and 720 otherwise. As the URL is part of each cell's
// cacheKey and identity, switching thumbnail changes both.
QString BirdseyeLocalGridPlayerState::cellUrl(const CameraDeviceEntity &camera) const
{
    const auto client = m_services ? m_services->apiClient() : nullptr;
    if (!client)
        return {};
    return MediaUrls::withQueryItem(client->latestFrameUrl(cameraKey(camera)),
        QStringLiteral("h"),
        m_thumbnail ? QStringLiteral("360") : QStringLiteral("720"));
}

// The most specific setting wins, and a camera takes part unless something readable says no. For
// an object, "enabled" beats "mode": enabled true with mode "never" still takes part, while mode
// "Never" alone does not. Once "birdseye" is an object, the flat keys are not consulted.
bool BirdseyeLocalGridPlayerState::takesPart(const QJsonObject &c)
{
    const QJsonValue birdseye = c.value(QStringLiteral("birdseye"));
    if (const auto b = asBool(birdseye))
        return *b;
    if (birdseye.isObject()) {
        const QJsonObject o = birdseye.toObject();
        if (const auto enabled = asBool(o.value(QStringLiteral("enabled"))))
            return *enabled;
        const QJsonValue mode = o.value(QStringLiteral("mode"));
        const QString m = mode.isString() ? mode.toString().trimmed().toLower() : QString();
        static const QStringList off = { QStringLiteral("disabled"),
            QStringLiteral("disable"),
            QStringLiteral("off"),
            QStringLiteral("none"),
            QStringLiteral("never") };
        return !off.contains(m);
    }
    for (const char *key : { "birdseye_enabled", "birdseyeEnable", "birdseyeEnableFlag" }) {
        const QJsonValue v = c.value(QLatin1String(key));
        // The first key with a non-null value decides, even if that value cannot be read, in which
        // case the camera takes part.
        if (!v.isUndefined() && !v.isNull())
            return asBool(v).value_or(true);
    }
    return true;
}

// An order inside the "birdseye" object goes before the flat keys, which are used when it is
// missing or unreadable.
std::optional<int> BirdseyeLocalGridPlayerState::birdseyeOrder(const QJsonObject &c)
{
    const QJsonValue birdseye = c.value(QStringLiteral("birdseye"));
    if (birdseye.isObject()) {
        if (const auto order = asInt(birdseye.toObject().value(QStringLiteral("order"))))
            return order;
    }
    const QJsonValue flat = c.contains(QStringLiteral("birdseye_order")) ? c.value(QStringLiteral("birdseye_order"))
                                                                         : c.value(QStringLiteral("birdseyeOrder"));
    return asInt(flat);
}

QList<CameraDeviceEntity> BirdseyeLocalGridPlayerState::visibleCameras(const QList<CameraDeviceEntity> &cameras,
    const QJsonObject &config,
    bool thumbnail)
{
    struct Candidate {
        CameraDeviceEntity camera;
        int index;
        std::optional<int> order;
    };
    QList<Candidate> kept;
    for (int i = 0; i < cameras.size(); ++i) {
        const CameraDeviceEntity &camera = cameras.at(i);
        if (StreamUrls::isBirdseye(camera))
            continue;
        const auto c = cameraConfig(config, camera);
        if (!c || takesPart(*c))
            kept.append({ camera, i, c ? birdseyeOrder(*c) : std::nullopt });
    }
    // Ordered cameras come first by rising order, and the rest keep their list position. A without
    // order, B with 2, C with 1 and D without order give C, B, A, D; equal orders also fall back
    // to list position.
    std::stable_sort(kept.begin(), kept.end(), [](const Candidate &a, const Candidate &b) {
        if (a.order && b.order && *a.order != *b.order)
            return *a.order < *b.order;
        if (a.order.has_value() != b.order.has_value())
            return a.order.has_value();
        return a.index < b.index;
    });
    QList<CameraDeviceEntity> out;
    // Cut only after sorting, so the order setting decides which cameras remain when there are
    // more than fit.
    for (const Candidate &c : kept.mid(0, thumbnail ? 4 : 9))
        out << c.camera;
    return out;
}

// Width matters only from five cells on: 519 gives two columns and 520 gives three. A negative or
// non-finite width counts as unknown and gives three.
int BirdseyeLocalGridPlayerState::columnCount(int count, qreal width)
{
    if (count <= 1)
        return 1;
    if (count <= 4)
        return 2;
    return width >= 0 && std::isfinite(width) && width < 520 ? 2 : 3;
}

// Division rounded up: 5 cells in 3 columns give (5 + 2) / 3 = 2 rows. No cells still give one
// row, so the result can be used as a divisor.
int BirdseyeLocalGridPlayerState::rowCount(int count, int columns)
{
    return std::clamp((count + columns - 1) / std::max(1, columns), 1, 99);
}

// The shape of one cell when the grid fills the area: 1200 by 600 with 3 columns and 2 rows gives
// 400 / 300, about 1.33.
qreal BirdseyeLocalGridPlayerState::cellAspectRatio(qreal width, qreal height, int columns, int rows)
{
    if (std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0) {
        const qreal ratio = (width / columns) / (height / rows);
        // Catches zero columns or rows, where the floating-point division yields infinity, zero or
        // NaN, and falls back to 16:9.
        if (std::isfinite(ratio) && ratio > 0)
            return ratio;
    }
    return 16.0 / 9.0;
}
