#pragma once

#include "cameradeviceentity.h"
#include "notificationinbox.h"
#include "requestscope.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

class AppServices;

/// Opens what an inbox item is about, by page name through the window's navigator: the review
/// player, the event detail, the camera's live view or the review list, tried in a fixed order.
/// Ids from a payload are outside input: only id-like ones are opened. The inbox page's taps and a
/// clicked desktop notification both open through one. UI thread only.
class InboxItemOpener : public QObject
{
    Q_OBJECT

public:
    /// UntilClosed: open() completes when the screen it opened has been closed again (the inbox
    /// page, which opens one item at a time). UntilShown: as soon as the screen is up.
    enum class Wait { UntilClosed, UntilShown };

    InboxItemOpener(AppServices *services, Wait wait, QObject *parent = nullptr);
    ~InboxItemOpener() override;

    /// Resolves and opens; completes at once when nothing was opened.
    QCoro::Task<> open(NotificationInboxItem item);

Q_SIGNALS:
    /// A transient message for whoever shows them.
    void message(const QString &text);
    /// The screen waited for has closed, or the opener is going.
    void screenDone();

private Q_SLOTS:
    void checkDepth();

private:
    QCoro::Task<> ensureApiReady();
    QCoro::Task<std::optional<QString>> findNearestReviewId(QString camera, double seconds);
    QCoro::Task<bool> openCameraByName(QString name);
    QCoro::Task<std::optional<QList<CameraDeviceEntity>>> cameras();
    /// Pushes the page and, for UntilClosed, waits until it has closed; false when not shown.
    QCoro::Task<bool> showScreen(QString page, QVariantMap properties);
    bool push(const QString &page, const QVariantMap &properties);
    void resumeScreenWaiters();

    QPointer<AppServices> m_services;
    Wait m_wait;
    QPointer<QObject> m_waitingOn;
    int m_waitDepth = -1;
    // Resumed directly: a queued resumption addressed to this opener would be dropped with it,
    // leaving the waiting coroutines suspended for good.
    std::vector<std::coroutine_handle<>> m_screenWaiters;
    RequestScope m_scope;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
