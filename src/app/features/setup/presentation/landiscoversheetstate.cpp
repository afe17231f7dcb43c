#include "landiscoversheetstate.h"

#include "applocalizations.h"
#include "appservices.h"
#include "lanaddress.h"
#include "lanscanworker.h"
#include "localaddress.h"

#include <QThread>
#include <QTimer>

LanDiscoverSheetState::LanDiscoverSheetState(QObject *parent)
    : QObject(parent)
    , m_found(new FoundHostsModel(this))
{
}

void LanDiscoverSheetState::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

QString LanDiscoverSheetState::textFor(const char *key) const
{
    return AppLocalizations::text(m_services ? m_services->localizations() : nullptr, QString::fromLatin1(key));
}

LanDiscoverSheetState::~LanDiscoverSheetState()
{
    stopWorker();
}

void LanDiscoverSheetState::componentComplete()
{
    // The scan begins once the sheet is on screen.
    QTimer::singleShot(0, this, &LanDiscoverSheetState::start);
}

void LanDiscoverSheetState::start()
{
    stopWorker();
    const quint64 scan = ++m_scan;
    m_scanning = true;
    m_message.clear();
    m_found->clear();
    Q_EMIT changed();

    const std::optional<QString> address = m_addressSource ? m_addressSource()
        : m_services                                       ? m_services->localAddress()
                                                           : LocalAddress::wifiIpv4();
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
        if (scan == m_scan && m_found->add(host))
            Q_EMIT changed();
    });
    connect(worker, &LanScanWorker::finished, this, [this, scan] {
        if (scan != m_scan)
            return;
        m_scanning = false;
        Q_EMIT changed();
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
    m_message = text;
    m_scanning = false;
    Q_EMIT changed();
}
