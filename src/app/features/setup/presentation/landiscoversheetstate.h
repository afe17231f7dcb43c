#pragma once

#include "applocalizations.h"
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
    /// The texts of failures; the system's languages decide while it is unset.
    Q_PROPERTY(
        AppLocalizations *localizations READ localizations WRITE setLocalizations NOTIFY localizationsChanged FINAL)

public:
    using AddressSource = std::function<std::optional<QString>()>;

    explicit LanDiscoverSheetState(QObject *parent = nullptr);
    ~LanDiscoverSheetState() override;

    /// Where the computer's own address comes from; the real interfaces unless replaced.
    void setAddressSource(AddressSource source) { m_addressSource = std::move(source); }
    /// The source every sheet made from now on starts with (tests point it at loopback); an
    /// empty one restores the real interfaces.
    static void setDefaultAddressSource(AddressSource source);

    bool scanning() const { return m_scanning; }
    QString message() const { return m_message; }
    const QList<FoundHost> &foundHosts() const { return m_found->hosts(); }
    FoundHostsModel *found() const { return m_found; }
    AppLocalizations *localizations() const { return m_localizations; }
    void setLocalizations(AppLocalizations *localizations);

    /// Stops a running scan and starts a new one with an empty list.
    Q_INVOKABLE void start();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void changed();
    void localizationsChanged();

private:
    void stopWorker();
    void fail(const QString &text);

    AddressSource m_addressSource;
    QPointer<AppLocalizations> m_localizations;
    bool m_scanning = false;
    QString m_message;
    FoundHostsModel *m_found;
    QThread *m_thread = nullptr;
    quint64 m_scan = 0; // reports of an earlier scan are dropped
};
