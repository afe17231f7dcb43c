#pragma once

#include "keyedlistmodel.h"
#include "notificationinbox.h"
#include "pagestate.h"
#include "providersubscription.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class InboxItemOpener;
class Provider;

/// The rows of one inbox tab, keyed by item id.
class InboxRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the page state")

public:
    enum Role { ItemIdRole = Qt::UserRole + 1, KindRole, TitleRole, BodyRole, TimeRole, UnreadRole };

    struct Row {
        QString id;
        int kind = 0; // a NotificationInboxKind
        QString title;
        QString body;
        QString time;
        bool unread = false;

        bool operator==(const Row &) const = default;
    };

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows; }

private:
    QList<Row> m_rows;
};

/// Backs NotificationInboxPage: the stored inbox in five tabs, read marks, deleting and clearing,
/// and opening what an item is about. Opening is one at a time, from the tap until the screen it
/// opened has closed again. Everything runs on the UI thread.
class NotificationInboxPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Body body READ body NOTIFY changed FINAL)
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged FINAL)

public:
    enum Body { Spinner, Failed, Lists };
    Q_ENUM(Body)
    /// The tabs in order; each but All shows one kind.
    enum Tab { All, Events, Alerts, Detections, Other, TabCount };
    Q_ENUM(Tab)
    /// Mirrors NotificationInboxKind for QML.
    enum Kind { EventKind, AlertKind, DetectionKind, MotionKind, OtherKind };
    Q_ENUM(Kind)

    /// While the stored list keeps changing, the lists follow at most once per this interval.
    static constexpr std::chrono::milliseconds kBurstInterval { 100 };

    explicit NotificationInboxPageState(QObject *parent = nullptr);
    ~NotificationInboxPageState() override;

    Body body() const { return m_body; }
    bool opening() const { return m_opening; }

    Q_INVOKABLE InboxRowsModel *list(int tab) const;
    Q_INVOKABLE QString tabName(int tab) const;
    Q_INVOKABLE QString emptyText(int tab) const;
    /// The menu entry and dialog title of clearing a tab; All's is that of clearing everything.
    Q_INVOKABLE QString clearTitle(int tab) const;
    Q_INVOKABLE QString clearContent(int tab) const;

    /// The page's first frame is up: what was stored until now counts as seen.
    Q_INVOKABLE void markAllRead();
    /// Opens what the item is about, unless another opening is under way.
    Q_INVOKABLE void open(const QString &id);
    Q_INVOKABLE void remove(const QString &id);
    /// Clears the tab's kind, or everything for All.
    Q_INVOKABLE void clear(int tab);

Q_SIGNALS:
    void changed();
    void openingChanged();

protected:
    void pageReady() override;

private:
    QCoro::Task<> runOpen(NotificationInboxItem item);
    void setOpening(bool opening);
    void attach();
    void storeChanged();
    void rebuild();

    QPointer<NotificationInboxStore> m_store;
    QPointer<Provider> m_items;
    ProviderSubscription m_itemsHold;
    QPointer<InboxItemOpener> m_opener;
    Body m_body = Spinner;
    bool m_opening = false;
    NotificationInboxItems m_latest;
    QList<InboxRowsModel *> m_lists;
    QTimer m_burst;
    bool m_rebuildDue = false;
};
