#pragma once

#include "foundhostsmodel.h"
#include "pagestate.h"

#include <QtQml/qqmlregistration.h>

class QThread;

/// Backs LanDiscoverSheet: learns the computer's LAN address from the services, runs one
/// LanScanWorker on a thread of its own for that /24 and keeps the servers it reports, sorted.
/// `loading` while a scan runs; an address problem or a failed scan is the `errorText`. The scan
/// starts when the sheet is shown and stops when the sheet closes (this object is destroyed with
/// it).
class LanDiscoverSheetState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(FoundHostsModel *found READ found CONSTANT FINAL)

public:
    explicit LanDiscoverSheetState(QObject *parent = nullptr);
    ~LanDiscoverSheetState() override;

    const QList<FoundHost> &foundHosts() const { return m_found->hosts(); }
    FoundHostsModel *found() const { return m_found; }

    /// Stops a running scan and starts a new one with an empty list.
    Q_INVOKABLE void start();

protected:
    void pageReady() override;

private:
    void stopWorker();
    void fail(const QString &text);

    FoundHostsModel *m_found;
    QThread *m_thread = nullptr;
    quint64 m_scan = 0; // reports of an earlier scan are dropped
};
