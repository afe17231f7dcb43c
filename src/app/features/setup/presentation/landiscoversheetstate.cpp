#include "landiscoversheetstate.h"

#include "lanaddress.h"
#include "lanscanworker.h"

#include <QThread>
#include <QTimer>

LanDiscoverSheetState::LanDiscoverSheetState(QObject *parent)
    : PageState(parent)
    , m_found(new FoundHostsModel(this))
{
}

LanDiscoverSheetState::~LanDiscoverSheetState()
{
    stopWorker();
}

void LanDiscoverSheetState::pageReady()
{
    // The scan begins once the sheet is on screen.
    QTimer::singleShot(0, this, &LanDiscoverSheetState::start);
}

void LanDiscoverSheetState::start()
{
    stopWorker();
    const quint64 scan = ++m_scan;
    setLoading(true);
    setErrorText({});
    m_found->clear();

    const std::optional<QString> address = services() ? services()->localAddress() : std::nullopt;
    if (scan != m_scan)
        return; // a later start superseded this one
    if (!address || address->trimmed().isEmpty()) {
        fail(textFor("setup.noLanIp"));
        return;
    }
    const auto prefix = LanAddress::prefixOf(*address);
    if (!prefix) {
        fail(textFor("setup.invalidIp") + *address);
        return;
    }

    m_thread = new QThread(this); // a child, so a closed sheet shows it has no scan left
    m_thread->setObjectName(QStringLiteral("lan-scan"));
    auto *worker = new LanScanWorker;
    worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &LanScanWorker::found, this, [this, scan](const FoundHost &host) {
        if (scan == m_scan)
            m_found->add(host);
    });
    connect(worker, &LanScanWorker::finished, this, [this, scan] {
        if (scan == m_scan)
            setLoading(false);
    });
    connect(worker, &LanScanWorker::failed, this, [this, scan](const QString &text) {
        if (scan == m_scan)
            fail(text);
    });
    m_thread->start();
    QMetaObject::invokeMethod(
        worker,
        [worker, prefix = *prefix] {
            worker->run(prefix);
        },
        Qt::QueuedConnection);
}

void LanDiscoverSheetState::stopWorker()
{
    ++m_scan;
    if (!m_thread)
        return;
    // The worker only waits on sockets, so its loop ends at once; its attempts go with it.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void LanDiscoverSheetState::fail(const QString &text)
{
    setErrorText(text);
    setLoading(false);
}
