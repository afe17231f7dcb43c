#pragma once

#include "appservices.h"
#include "foundhostsmodel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QThread;

/// Backs LanDiscoverSheet: learns the computer's LAN address, runs one LanScanWorker on a thread
/// of its own for that /24 and keeps the servers it reports, sorted. The scan starts when the
/// sheet is shown and stops when the sheet closes (this object is destroyed with it).
class LanDiscoverSheetState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed FINAL)
    Q_PROPERTY(QString message READ message NOTIFY changed FINAL)
    Q_PROPERTY(FoundHostsModel *found READ found CONSTANT FINAL)
    /// The local address and the texts in effect.
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged FINAL)

public:
    using AddressSource = std::function<std::optional<QString>()>;

    explicit LanDiscoverSheetState(QObject *parent = nullptr);
    ~LanDiscoverSheetState() override;

    /// Where the computer's own address comes from; the services' local address unless replaced.
    void setAddressSource(AddressSource source) { m_addressSource = std::move(source); }

    bool scanning() const { return m_scanning; }
    QString message() const { return m_message; }
    const QList<FoundHost> &foundHosts() const { return m_found->hosts(); }
    FoundHostsModel *found() const { return m_found; }
    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);

    /// Stops a running scan and starts a new one with an empty list.
    Q_INVOKABLE void start();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void changed();
    void servicesChanged();

private:
    void stopWorker();
    void fail(const QString &text);
    QString textFor(const char *key) const;

    AddressSource m_addressSource;
    QPointer<AppServices> m_services;
    bool m_scanning = false;
    QString m_message;
    FoundHostsModel *m_found;
    QThread *m_thread = nullptr;
    quint64 m_scan = 0; // reports of an earlier scan are dropped
};
