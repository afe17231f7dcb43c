/*
 * Runs the camera player page: it follows the camera list, keeps track of the camera shown and
 * carries out the mode, layout, switch, recording and snapshot actions. attach() subscribes to the
 * list, and update() turns its state into a body, an index and a current camera. Paging, picking a
 * camera and following the fullscreen page all end in cameraChangeSteps(), which reloads mode and
 * switches. The switch, recording and snapshot actions are coroutines that take the camera by
 * value, raise a busy flag and check a life ticket after each wait before touching the page again.
 */
#include "cameraplayerpagestate.h"

#include "appservices.h"
#include "cameraconfigswitches.h"
#include "cameralayoutcountnotifier.h"
#include "camerasprovider.h"
#include "camerastate.h"
#include "downloadservice.h"
#include "frigateapiclient.h"
#include "log.h"
#include "preferences.h"
#include "streammode.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <array>

namespace
{
// The configuration section a switch belongs to, as changeBody() needs it. Numbers outside the
// enum would give "detect", but requestSwitch() and confirmSwitch() turn those away beforehand.
const char *sectionOf(int which)
{
    switch (which) {
    case CameraPlayerPageState::Snapshots:
        return "snapshots";
    case CameraPlayerPageState::Record:
        return "record";
    default:
        return "detect";
    }
}

/// The texts of one switch: confirmation title and message, success on/off, failure prefix.
struct SwitchTexts {
    const char *title;
    // requestSwitch() fills in the camera's name.
    const char *message;
    const char *on;
    const char *off;
    const char *failed;
};

// These are keys, not texts: each is looked up with textFor() when it is needed, so it follows the
// language of that moment.
SwitchTexts textsOf(int which)
{
    switch (which) {
    case CameraPlayerPageState::Snapshots:
        return { "cplayer.confirmSnapshotsTitle",
            "cplayer.confirmSnapshots",
            "cplayer.snapshotsOn",
            "cplayer.snapshotsOff",
            "cplayer.snapshotsFailed" };
    case CameraPlayerPageState::Record:
        return { "cplayer.confirmRecordTitle",
            "cplayer.confirmRecord",
            "cplayer.recordOn",
            "cplayer.recordOff",
            "cplayer.recordFailed" };
    default:
        return { "cplayer.confirmDetectTitle",
            "cplayer.confirmDetect",
            "cplayer.detectOn",
            "cplayer.detectOff",
            "cplayer.detectFailed" };
    }
}

// A JPEG starts with FF D8 and its next marker with FF. The size is tested first so that the three
// reads stay in range. An HTML page, starting with "<" (3C), fails on the first byte.
bool looksLikeJpeg(const QByteArray &bytes)
{
    return bytes.size() > 3 && static_cast<uchar>(bytes.at(0)) == 0xFF && static_cast<uchar>(bytes.at(1)) == 0xD8
        && static_cast<uchar>(bytes.at(2)) == 0xFF;
}
} // namespace

CameraPlayerPageState::CameraPlayerPageState(QObject *parent)
    : PageState(parent)
{
    setLoading(true);
    // The mode labels are said in the new language.
    connect(this, &PageState::textsChanged, this, &CameraPlayerPageState::modesChanged);
}

CameraPlayerPageState::~CameraPlayerPageState() = default;

// The camera the page was opened with. currentCamera() returns it until a list has supplied one,
// hence the second signal; after that it no longer decides what is shown.
void CameraPlayerPageState::setCamera(const CameraDeviceEntity &camera)
{
    if (m_camera == camera)
        return;
    m_camera = camera;
    Q_EMIT cameraChanged();
    Q_EMIT currentChanged();
}

void CameraPlayerPageState::pageReady()
{
    attach();
}

// Can run again: the old connection and hold are dropped first, or update() would be called for
// the former provider as well. Without services the page is left with no provider.
void CameraPlayerPageState::attach()
{
    if (m_camerasProvider)
        disconnect(m_camerasProvider, nullptr, this, nullptr);
    m_hold.release();
    m_camerasProvider = nullptr;
    if (!services())
        return;
    auto *state = CameraState::of(services());
    // The value is an optional holding a pointer, so both layers are tested.
    if (const auto notifier = state->cameraLayoutCountProvider()->value(); notifier && *notifier) {
        m_layoutCount = (*notifier)->count();
        Q_EMIT layoutCountChanged();
    }
    m_camerasProvider = state->camerasProvider();
    m_hold = m_camerasProvider->listen();
    connect(m_camerasProvider, &Provider::changed, this, &CameraPlayerPageState::update);
    // The connection reports later changes only, so the state the provider already has is taken
    // over here.
    update();
    // Done on the first attach only. The timer reads the current camera when it fires, so it sees
    // the one update() may just have taken from the list, and with the page as its context it is
    // dropped when the page is destroyed.
    if (!m_started) {
        m_started = true;
        // After the first frame: the opening camera's mode, then its switches.
        QTimer::singleShot(0, this, [this] {
            const CameraDeviceEntity camera = currentCamera();
            restoreSavedMode(camera);
            refreshRuntimeSwitches(camera);
        });
    }
}

// Loading and errors leave the cameras, the index and the current camera as they were, so the page
// returns to the same place once a list arrives again. Only a filled list gets past the early
// return.
void CameraPlayerPageState::update()
{
    const auto status = m_camerasProvider ? m_camerasProvider->status() : Provider::Status::Loading;
    // Taken before m_current is replaced, for the comparison at the end.
    const CameraDeviceEntity before = currentCamera();
    if (status == Provider::Status::Loading) {
        m_body = Loading;
    } else if (status == Provider::Status::Error) {
        m_body = Failed;
        setErrorText(m_camerasProvider->errorText());
    } else {
        m_cameras = m_camerasProvider->value().value_or(QList<CameraDeviceEntity> {});
        m_body = m_cameras.isEmpty() ? Empty : Ready;
    }
    setLoading(m_body == Loading);
    if (m_body != Ready) {
        Q_EMIT camerasChanged();
        return;
    }
    // The opening camera is looked up once, in the first filled list. Later lists keep the pager's
    // position, so a reordered list can put another camera there.
    if (!m_pagerReady) {
        m_index = startIndexFor(m_cameras, m_camera);
        m_pagerReady = true;
    }
    // The list shrank under the pager: the last camera.
    if (m_index >= m_cameras.size())
        m_index = static_cast<int>(m_cameras.size()) - 1;
    // With index 4 and three cameras left, the index is 2 by now. Ready means the list is not
    // empty, so the access is in range.
    m_current = m_cameras.at(m_index);
    Q_EMIT camerasChanged();
    Q_EMIT currentChanged();
    Q_EMIT modesChanged();
    Q_EMIT switchesChanged();
    Q_EMIT scrollToIndex(m_index, false);
    // An update that brings the same camera again costs no request. If the first list holds the
    // opening camera unchanged, its mode and switches are left to the timer in attach().
    if (!(before == *m_current)) {
        restoreSavedMode(*m_current);
        refreshRuntimeSwitches(*m_current);
    }
}

CameraDeviceEntity CameraPlayerPageState::currentCamera() const
{
    return m_current.value_or(m_camera);
}

CameraDeviceEntity CameraPlayerPageState::cameraAt(int index) const
{
    return index >= 0 && index < m_cameras.size() ? m_cameras.at(index) : CameraDeviceEntity {};
}

// Takes the first entry that shares the id or the name; without one the pager starts at 0.
int CameraPlayerPageState::startIndexFor(const QList<CameraDeviceEntity> &cameras, const CameraDeviceEntity &camera)
{
    const auto found = std::find_if(cameras.cbegin(), cameras.cend(), [&](const CameraDeviceEntity &c) {
        return c.id == camera.id || c.name == camera.name;
    });
    return found == cameras.cend() ? 0 : static_cast<int>(found - cameras.cbegin());
}

// One of the three fields is enough, but it must match as a whole: "Birdseye" does, "birdseye2"
// does not.
bool CameraPlayerPageState::isBirdseye(const CameraDeviceEntity &camera)
{
    const auto is = [](const QString &s) {
        return s.compare(QLatin1String("birdseye"), Qt::CaseInsensitive) == 0;
    };
    return is(camera.id) || is(camera.name) || is(camera.frigateCamera);
}

int CameraPlayerPageState::modeOf(const QString &cameraId) const
{
    return m_modeByCamera.value(cameraId, StreamMode::Auto);
}

QString CameraPlayerPageState::modeLabel(int mode) const
{
    // The position in the array is the mode's number, so the order must follow StreamMode: 0 gives
    // modeAuto and 6 modeSnap, while -1 and 7 give an empty text.
    static constexpr std::array keys { "cplayer.modeAuto",
        "cplayer.modeMain",
        "cplayer.modeSub",
        "cplayer.modeHls",
        "cplayer.modeRtsp",
        "cplayer.modeMjpeg",
        "cplayer.modeSnap" };
    return mode >= 0 && mode < int(std::size(keys)) ? textFor(QLatin1String(keys[mode])) : QString();
}

QString CameraPlayerPageState::layoutLabel(int count) const
{
    return textFor(QStringLiteral("cplayer.cells")).arg(count);
}

QVariantList CameraPlayerPageState::layoutCounts() const
{
    QVariantList counts;
    for (const int count : kLayoutCounts)
        counts.append(count);
    return counts;
}

// Camera and mode are both part of the key, so each pair has a stored viewport of its own.
QString CameraPlayerPageState::viewportKey(const QString &prefix, const QString &cameraId, int mode) const
{
    return prefix + cameraId + QLatin1Char('-') + StreamMode::name(StreamMode::Kind(mode));
}

// Modes are stored by name, as saveMode() writes them. A missing value, one that is not a string
// and an unknown name all mean Auto.
int CameraPlayerPageState::parseSavedMode(const QVariant &stored)
{
    if (!stored.isValid() || stored.typeId() != QMetaType::QString)
        return StreamMode::Auto;
    return StreamMode::fromName(stored.toString()).value_or(StreamMode::Auto);
}

QString CameraPlayerPageState::modePrefKeyFor(const CameraDeviceEntity &camera)
{
    return QLatin1String(kModeKeyPrefix) + camera.id;
}

// The stored choice replaces what the map holds. Without services there is nothing to read, so a
// mode already chosen on this page stays and only a missing one becomes Auto.
void CameraPlayerPageState::restoreSavedMode(const CameraDeviceEntity &camera)
{
    if (!services()) {
        if (!m_modeByCamera.contains(camera.id))
            m_modeByCamera.insert(camera.id, StreamMode::Auto);
        return;
    }
    // One key per camera, so the mode is read by its name rather than through a fixed key.
    m_modeByCamera.insert(camera.id, parseSavedMode(services()->preferences()->value(modePrefKeyFor(camera))));
    ++m_modesRevision;
    Q_EMIT modesChanged();
}

void CameraPlayerPageState::saveMode(const CameraDeviceEntity &camera, int mode)
{
    // A failed write leaves the choice for this page only.
    if (services())
        services()->preferences()->setValue(modePrefKeyFor(camera), StreamMode::name(StreamMode::Kind(mode)));
}

// The common part of each camera change. Index and camera are both set before the first signal, so
// whoever reacts to it reads a matching pair; mode and switches are loaded afterwards, the
// switches arriving later through switchesChanged.
void CameraPlayerPageState::cameraChangeSteps(int index)
{
    if (index < 0 || index >= m_cameras.size())
        return;
    m_index = index;
    m_current = m_cameras.at(index);
    Q_EMIT currentChanged();
    Q_EMIT modesChanged();
    Q_EMIT switchesChanged();
    restoreSavedMode(*m_current);
    refreshRuntimeSwitches(*m_current);
}

void CameraPlayerPageState::showIndex(int index)
{
    if (index == m_index || index < 0 || index >= m_cameras.size())
        return;
    cameraChangeSteps(index);
}

// Here the pager has not moved yet, so it is told to scroll; showIndex() leaves that out.
void CameraPlayerPageState::pickCamera(int index)
{
    if (m_body != Ready || index == m_index || index < 0 || index >= m_cameras.size())
        return;
    Q_EMIT scrollToIndex(index, true);
    cameraChangeSteps(index);
}

// Also the receiver of the fullscreen page's modeReported, so the id is passed in rather than
// taken from the current camera. The map changes before the write, and the new mode shows at once.
void CameraPlayerPageState::chooseMode(const QString &cameraId, int mode)
{
    if (mode < StreamMode::Auto || mode > StreamMode::Snapshot)
        return;
    m_modeByCamera.insert(cameraId, mode);
    ++m_modesRevision;
    Q_EMIT modesChanged();
    const auto found = std::find_if(m_cameras.cbegin(), m_cameras.cend(), [&](const CameraDeviceEntity &c) {
        return c.id == cameraId;
    });
    saveMode(found == m_cameras.cend() ? currentCamera() : *found, mode);
}

// False for a count not on offer, and also for a single cell, although that one is applied: the
// result says whether the layout now has more than one cell. The count is handed to the shared
// notifier even when it was already selected here.
bool CameraPlayerPageState::pickLayout(int count)
{
    if (!std::count(std::begin(kLayoutCounts), std::end(kLayoutCounts), count))
        return false;
    if (count != m_layoutCount) {
        m_layoutCount = count;
        Q_EMIT layoutCountChanged();
    }
    if (services()) {
        if (const auto notifier = CameraState::of(services())->cameraLayoutCountProvider()->value();
            notifier && *notifier)
            (*notifier)->setCount(m_layoutCount);
    }
    return m_layoutCount > 1;
}

// Keeps the pager beneath in step with the fullscreen page. It reports nothing back, so the two
// cannot chase each other.
void CameraPlayerPageState::followFullscreen(int index)
{
    if (index == m_index || index < 0 || index >= m_cameras.size())
        return;
    Q_EMIT scrollToIndex(index, false);
    cameraChangeSteps(index);
}

// 900 by 600 is wide; 899 by 500 and 900 by 900 are not.
bool CameraPlayerPageState::isWide(qreal width, qreal height)
{
    return width >= 900 && width > height;
}

// Wide: a height of 800 gives 496, and one of 400 gives 248, raised to 320. Narrow: 400 by 800
// gives 248, between 220 and 440. At a height of 300 the upper bound is 165 and is returned
// directly, because std::clamp must not be called with its bounds reversed.
qreal CameraPlayerPageState::calcVideoHeight(qreal width, qreal height, bool wide)
{
    if (wide)
        return std::clamp(height * 0.62, 320.0, 620.0);
    // Below 400 px of height the upper bound passes the lower one: the height bound wins, so the
    // action bar and tabs keep some room.
    const qreal upper = height * 0.55;
    return upper < 220 ? upper : std::clamp(width * 0.62, 220.0, upper);
}

// Takes one of the three busy flags by reference; they share one signal, sent only on a real
// change.
void CameraPlayerPageState::setBusy(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    Q_EMIT busyChanged();
}

void CameraPlayerPageState::refreshSwitches()
{
    refreshRuntimeSwitches(currentCamera());
}

// The results are stored under the id of the camera passed in, so an answer that arrives after a
// page change still lands with the right camera. A failed read keeps the former values.
QCoro::Task<> CameraPlayerPageState::refreshRuntimeSwitches(CameraDeviceEntity camera)
{
    auto client = apiClient();
    if (!client || camera.frigateCamera.isEmpty())
        co_return;
    const auto life = lifeTicket();
    const auto switches = co_await CameraConfigSwitches::read(std::move(client), camera.frigateCamera, scope());
    if (!life.current() || !switches)
        co_return;
    m_detect.insert(camera.id, switches->detect);
    m_snapshots.insert(camera.id, switches->snapshots);
    m_record.insert(camera.id, switches->record);
    Q_EMIT switchesChanged();
}

// Only switching off asks first; switching on starts at once. A camera whose state has not been
// read counts as on and therefore asks too.
void CameraPlayerPageState::requestSwitch(int which)
{
    if (m_switchBusy || which < Detect || which > Record)
        return;
    const CameraDeviceEntity camera = currentCamera();
    const auto &map = which == Detect ? m_detect : which == Snapshots ? m_snapshots : m_record;
    if (map.value(camera.id, true)) {
        const SwitchTexts texts = textsOf(which);
        Q_EMIT confirmRequested(which,
            textFor(QLatin1String(texts.title)),
            textFor(QLatin1String(texts.message)).arg(camera.name));
        return;
    }
    changeSwitch(which, camera);
}

// The checks are repeated because another change may have started while the question was open.
void CameraPlayerPageState::confirmSwitch(int which)
{
    if (m_switchBusy || which < Detect || which > Record)
        return;
    changeSwitch(which, currentCamera());
}

QCoro::Task<> CameraPlayerPageState::changeSwitch(int which, CameraDeviceEntity camera)
{
    auto client = apiClient();
    if (m_switchBusy || !client)
        co_return;
    // Choosing the map once as a member pointer makes the read before the request and the write
    // after it use the same one.
    QHash<QString, bool> CameraPlayerPageState::*map = which == Detect ? &CameraPlayerPageState::m_detect
        : which == Snapshots                                           ? &CameraPlayerPageState::m_snapshots
                                                                       : &CameraPlayerPageState::m_record;
    // The opposite of the known state: an unread camera counts as on, so its target is off.
    const bool target = !(this->*map).value(camera.id, true);
    const SwitchTexts texts = textsOf(which);
    // Raised before the first wait, so a second tap meanwhile is ignored.
    setBusy(m_switchBusy, true);
    const auto life = lifeTicket();
    const bool ok = co_await CameraConfigSwitches::putConfigSet(std::move(client),
        CameraConfigSwitches::changeBody(camera.frigateCamera, QLatin1String(sectionOf(which)), target),
        scope());
    if (!life.current())
        co_return;
    if (ok) {
        // Only now: the button shows the server's state, not the wish.
        (this->*map).insert(camera.id, target);
        Q_EMIT switchesChanged();
        showMessage(textFor(QLatin1String(target ? texts.on : texts.off)));
        // The server's values are read back while the flag is still up, so no further change
        // starts from values about to be replaced.
        co_await refreshRuntimeSwitches(camera);
        if (life.current())
            setBusy(m_switchBusy, false);
        co_return;
    }
    // The map was not touched, so the button keeps its former state.
    showMessage(textFor(QLatin1String(texts.failed)) + QStringLiteral("Exception: config/set failed"));
    setBusy(m_switchBusy, false);
}

void CameraPlayerPageState::toggleManualRecording()
{
    if (m_manualBusy)
        return;
    runManualRecording(currentCamera());
}

// An entry for the camera in m_manualEventIds means its recording is running, so the same action
// stops it; otherwise it starts one. Entries are per camera, so several can run side by side.
QCoro::Task<> CameraPlayerPageState::runManualRecording(CameraDeviceEntity camera)
{
    if (!apiClient())
        co_return;
    setBusy(m_manualBusy, true);
    const auto life = lifeTicket();
    if (m_manualEventIds.contains(camera.id)) {
        const QString id = m_manualEventIds.value(camera.id);
        // An entry with an empty id has no event to end on the server. It counts as ended without
        // a request, which lets the entry be removed.
        ApiStatus ended = Done {};
        if (!id.isEmpty())
            ended = co_await call(&FrigateApiClient::endManualEvent, id);
        if (!life.current())
            co_return;
        // Only a confirmed end removes the entry; after a failure the id stays and the next tap
        // tries to stop it again.
        if (ended) {
            m_manualEventIds.remove(camera.id);
            Q_EMIT switchesChanged();
            showMessage(textFor(QStringLiteral("cplayer.manualStopped")));
        } else {
            showMessage(textFor(QStringLiteral("cplayer.manualFailed")) + ended.error().toString());
        }
    } else {
        const auto created = co_await call(&FrigateApiClient::createManualEvent,
            camera.frigateCamera,
            textFor(QStringLiteral("cplayer.manualLabel")),
            textFor(QStringLiteral("cplayer.manualSubLabel")));
        if (!life.current())
            co_return;
        if (created) {
            // The server's event id is kept, since the later stop has to name it.
            m_manualEventIds.insert(camera.id, *created);
            Q_EMIT switchesChanged();
            showMessage(textFor(QStringLiteral("cplayer.manualStarted")));
        } else {
            showMessage(textFor(QStringLiteral("cplayer.manualFailed")) + created.error().toString());
        }
    }
    setBusy(m_manualBusy, false);
}

// Colons are not allowed in Windows file names, so 08:30:15.250 becomes 08-30-15.250. The
// milliseconds keep two quick snapshots apart.
QString CameraPlayerPageState::snapshotFileName(const QString &camera, const QDateTime &localTime)
{
    QString time = localTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return camera + QLatin1Char('_') + time.replace(QLatin1Char(':'), QLatin1Char('-')) + QStringLiteral(".jpg");
}

void CameraPlayerPageState::takeSnapshot()
{
    if (m_snapshotBusy)
        return;
    runSnapshot(currentCamera());
}

QCoro::Task<> CameraPlayerPageState::runSnapshot(CameraDeviceEntity camera)
{
    if (!apiClient())
        co_return;
    setBusy(m_snapshotBusy, true);
    const auto life = lifeTicket();
    const auto bytes = co_await call(&FrigateApiClient::getLatestFrameBytes, camera.frigateCamera);
    if (!life.current())
        co_return;
    // Collects the reason from the download, the picture check or the saving, so that logging and
    // the message happen in one place below.
    QString failure;
    if (!bytes) {
        failure = bytes.error().toString();
    } else if (!looksLikeJpeg(*bytes)) {
        // A login page or an error page answered with 200: nothing worth saving.
        failure = QStringLiteral("the server sent no JPEG picture");
    } else {
        const QString name = snapshotFileName(camera.frigateCamera, services()->now());
        const auto saved = co_await DownloadService::saveBytes(*bytes, name);
        if (!life.current())
            co_return;
        // There are three outcomes: an error, a path whose file name is shown, and a success
        // without a path, which shows no message.
        if (!saved)
            failure = saved.error().toString();
        else if (saved->has_value())
            showMessage(textFor(QStringLiteral("cplayer.savedSnapshot")) + QFileInfo(**saved).fileName());
    }
    if (!failure.isEmpty()) {
        Log::w(lcCamera, QStringLiteral("snapshot of %1 failed: %2").arg(camera.frigateCamera, failure));
        showMessage(textFor(QStringLiteral("cplayer.snapshotFailed")) + failure);
    }
    setBusy(m_snapshotBusy, false);
}
