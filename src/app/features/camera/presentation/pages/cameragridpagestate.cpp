#include "cameragridpagestate.h"

#include "appservices.h"
#include "camerastate.h"

CameraGridPageState::CameraGridPageState(QObject *parent)
    : PageState(parent)
{
    m_hudTimer.setSingleShot(true);
    m_hudTimer.setInterval(kHudMs);
    connect(&m_hudTimer, &QTimer::timeout, this, [this] {
        if (m_fullscreen)
            setHudVisible(false);
    });
}

CameraGridPageState::~CameraGridPageState() = default;

void CameraGridPageState::pageReady()
{
    attach();
}

void CameraGridPageState::publishCount()
{
    if (!services())
        return;
    if (const auto notifier = CameraState::of(services())->cameraLayoutCountProvider()->value(); notifier && *notifier)
        (*notifier)->setCount(m_gridCount);
}

void CameraGridPageState::setGridCount(int count)
{
    if (m_gridCount == count)
        return;
    m_gridCount = count;
    Q_EMIT layoutChanged();
    Q_EMIT tilesChanged();
}

void CameraGridPageState::setPinnedId(const QString &id)
{
    if (m_pinnedId == id)
        return;
    m_pinnedId = id;
    update();
}

void CameraGridPageState::setPageIndex(int index)
{
    if (m_pageIndex == index)
        return;
    m_pageIndex = index;
    Q_EMIT pageIndexChanged();
}

void CameraGridPageState::attach()
{
    if (m_cameras)
        disconnect(m_cameras, nullptr, this, nullptr);
    m_hold.release();
    m_cameras = nullptr;
    if (services()) {
        m_cameras = CameraState::of(services())->camerasProvider();
        m_hold = m_cameras->listen();
        connect(m_cameras, &Provider::changed, this, &CameraGridPageState::update);
    }
    update();
    // The camera page's next tap uses the count this page was opened with.
    publishCount();
}

void CameraGridPageState::update()
{
    auto *cameras = services() ? CameraState::of(services())->camerasProvider() : nullptr;
    const auto status = cameras ? cameras->status() : Provider::Status::Loading;
    if (status == Provider::Status::Loading) {
        m_body = Loading;
    } else if (status == Provider::Status::Error) {
        m_body = Failed;
        setErrorText(cameras->errorText());
    } else {
        m_body = Ready;
        m_cameraList = cameras->value().value_or(QList<CameraDeviceEntity> {});
    }
    m_ordered = m_body == Ready ? order(m_cameraList, m_pinnedId) : QList<CameraDeviceEntity> {};
    ++m_tilesRevision;
    // Fewer pages than the one shown: back to the first, not to the new last.
    if (m_pageIndex >= pageCount()) {
        setPageIndex(0);
        Q_EMIT jumpToPage(0);
    }
    Q_EMIT tilesChanged();
}

QList<CameraDeviceEntity> CameraGridPageState::order(const QList<CameraDeviceEntity> &cameras, const QString &pinnedId)
{
    QList<CameraDeviceEntity> rest = cameras;
    QList<CameraDeviceEntity> front;
    const auto birdseye = std::find_if(rest.begin(), rest.end(), [](const CameraDeviceEntity &c) {
        return c.id.toLower().contains(QLatin1String("birdseye"))
            || c.name.toLower().contains(QLatin1String("birdseye"));
    });
    if (birdseye != rest.end()) {
        front.append(*birdseye);
        rest.erase(birdseye);
    }
    if (!pinnedId.isEmpty()) {
        const auto pinned = std::find_if(rest.begin(), rest.end(), [&](const CameraDeviceEntity &c) {
            return c.id == pinnedId;
        });
        if (pinned != rest.end()) {
            front.append(*pinned);
            rest.erase(pinned);
        }
    }
    return front + rest;
}

int CameraGridPageState::pageCountFor(int cameras, int cellsPerPage)
{
    if (cameras <= 0 || cellsPerPage <= 0)
        return 1;
    return (cameras + cellsPerPage - 1) / cellsPerPage;
}

CameraGridPageState::Shape CameraGridPageState::gridShape(int count, bool landscape)
{
    Shape s;
    switch (count) {
    case 1:
        s = { 1, 1 };
        break;
    case 2:
        s = { 1, 2 };
        break;
    case 8:
        s = { 2, 4 };
        break;
    case 9:
        s = { 3, 3 };
        break;
    case 12:
        s = { 3, 4 };
        break;
    case 14:
        s = { 2, 7 };
        break;
    default:
        s = { 2, 2 };
        break;
    }
    return landscape ? s : Shape { s.columns, s.rows };
}

int CameraGridPageState::gridRows(int count, qreal width, qreal height) const
{
    return gridShape(count, width >= height).rows;
}

int CameraGridPageState::gridColumns(int count, qreal width, qreal height) const
{
    return gridShape(count, width >= height).columns;
}

bool CameraGridPageState::hasTile(int page, int cell) const
{
    const qsizetype at = qsizetype(page) * m_gridCount + cell;
    return page >= 0 && cell >= 0 && cell < m_gridCount && at < m_ordered.size();
}

CameraDeviceEntity CameraGridPageState::tileAt(int page, int cell) const
{
    return hasTile(page, cell) ? m_ordered.at(qsizetype(page) * m_gridCount + cell) : CameraDeviceEntity {};
}

QString CameraGridPageState::tileKey(const QString &cameraId, int page, int cell) const
{
    const auto flag = [](bool b) {
        return b ? QStringLiteral("true") : QStringLiteral("false");
    };
    return QStringLiteral("tile_%1_p%2_i%3_%4_%5_v%6")
        .arg(cameraId)
        .arg(page)
        .arg(cell)
        .arg(flag(m_fullscreen), flag(usesSubStream(cameraId)))
        .arg(m_layoutVersion);
}

void CameraGridPageState::raiseVersion()
{
    ++m_layoutVersion;
    Q_EMIT layoutChanged();
}

void CameraGridPageState::goToFirstPage()
{
    setPageIndex(0);
    Q_EMIT jumpToPage(0);
}

void CameraGridPageState::pickLayout(int count)
{
    if (count == m_gridCount) {
        publishCount();
        return;
    }
    m_gridCount = count;
    ++m_tilesRevision;
    raiseVersion();
    Q_EMIT tilesChanged();
    publishCount();
    goToFirstPage();
}

void CameraGridPageState::toggleStreamKind(const QString &cameraId)
{
    m_subStream.insert(cameraId, !usesSubStream(cameraId));
    raiseVersion();
    showHudTemporarily();
}

void CameraGridPageState::pinToFront(const QString &cameraId)
{
    m_pinnedId = cameraId;
    m_ordered = order(m_cameraList, m_pinnedId);
    ++m_tilesRevision;
    raiseVersion();
    Q_EMIT tilesChanged();
    goToFirstPage();
}

void CameraGridPageState::toggleFullscreen()
{
    if (m_fullscreen) {
        exitFullscreen();
        return;
    }
    m_fullscreen = true;
    setHudVisible(true);
    raiseVersion();
    goToFirstPage();
    m_hudTimer.start();
}

void CameraGridPageState::exitFullscreen()
{
    if (!m_fullscreen)
        return;
    m_hudTimer.stop();
    m_fullscreen = false;
    setHudVisible(true);
    raiseVersion();
    goToFirstPage();
}

void CameraGridPageState::toggleHud()
{
    if (!m_fullscreen)
        return;
    setHudVisible(!m_hudVisible);
    if (m_hudVisible)
        m_hudTimer.start();
    else
        m_hudTimer.stop();
}

void CameraGridPageState::showHudTemporarily()
{
    if (!m_fullscreen)
        return;
    setHudVisible(true);
    m_hudTimer.start();
}

void CameraGridPageState::prepareToOpen()
{
    if (!m_fullscreen)
        return;
    m_hudTimer.stop();
    setHudVisible(false);
    exitFullscreen();
}

void CameraGridPageState::setHudVisible(bool visible)
{
    if (m_hudVisible == visible)
        return;
    m_hudVisible = visible;
    Q_EMIT hudVisibleChanged();
}
