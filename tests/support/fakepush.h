/*
 * Stands in for push messaging with two thin service objects that keep everything in one shared
 * `FakePushState`. The app registers handlers and makes requests through the services; the test
 * holds the same state, sets its switches, reads what was recorded and calls `deliver` or
 * `refreshToken` to run the handlers. Set a failure switch before the call it should affect, as it
 * is read when that call runs.
 */
#pragma once

#include "platformservices.h"

#include <QMap>
#include <QStringList>

#include <memory>

/// An in-process push service for the two push roles of the registry: it records what the app
/// asks of it and delivers scripted messages and tokens. `available` false makes both roles say
/// what this desktop says.
struct FakePushState {
    // Changes only what the two roles report about themselves; the other operations still work and
    // record when this is false.
    bool available = true;
    bool initializeFails = false;
    bool deleteFails = false;
    int initializations = 0;
    QString token = QStringLiteral("token-1");
    QStringList calls; // "deleteToken", "getToken", in order
    QStringList topics;
    QStringList unsubscribed;
    // Kept for the test to call itself: `deliver` does not run it.
    PushMessagingService::MessageHandler background;
    QMap<PushMessagingService::Subscription, PushMessagingService::MessageHandler> messageListeners;
    QMap<PushMessagingService::Subscription, PushMessagingService::MessageHandler> openedListeners;
    QMap<PushMessagingService::Subscription, PushMessagingService::TokenHandler> tokenListeners;
    // One counter serves all three maps, so an id is never in two of them and `cancel` needs no
    // kind.
    PushMessagingService::Subscription next = 1;

    // Reaches the message listeners only, in the order they subscribed, and not the opened-app
    // ones. The loop walks the live map, so a listener must not subscribe or cancel while it runs.
    void deliver(const PushMessage &message) const
    {
        for (const auto &listener : messageListeners)
            listener(message);
    }
    // Leaves `token` as it is: `getToken` keeps returning the old value unless the test also sets
    // the field.
    void refreshToken(const QString &newToken) const
    {
        for (const auto &listener : tokenListeners)
            listener(newToken);
    }
};

class FakePushCore : public PushMessagingCoreService
{
public:
    explicit FakePushCore(std::shared_ptr<FakePushState> s)
        : m_s(std::move(s))
    {
    }
    bool isAvailable() const override { return m_s->available; }
    QString unavailableReason() const override
    {
        return m_s->available ? QString() : QStringLiteral("Push messaging is not available on this desktop");
    }
    QCoro::Task<ApiStatus> initialize() override
    {
        // Counted before the failure check, so failed attempts are included.
        ++m_s->initializations;
        if (m_s->initializeFails)
            co_return ApiError::apiException(QStringLiteral("no push configuration"));
        co_return Done {};
    }

private:
    std::shared_ptr<FakePushState> m_s;
};

class FakePush : public PushMessagingService
{
public:
    explicit FakePush(std::shared_ptr<FakePushState> s)
        : m_s(std::move(s))
    {
    }
    bool isAvailable() const override { return m_s->available; }
    QString unavailableReason() const override
    {
        return m_s->available ? QString() : QStringLiteral("Push messaging is not available on this desktop");
    }
    void setBackgroundMessageHandler(MessageHandler handler) override { m_s->background = std::move(handler); }
    QCoro::Task<ApiStatus> requestPermission() override { co_return Done {}; }
    QCoro::Task<ApiStatus> setForegroundPresentation() override { co_return Done {}; }
    Subscription listenForMessages(MessageHandler handler) override
    {
        // The handler is stored under the current id before the counter moves on: the first
        // subscription gets 1, the next gets 2, whichever kind it is.
        m_s->messageListeners.insert(m_s->next, std::move(handler));
        return m_s->next++;
    }
    Subscription listenForOpenedApp(MessageHandler handler) override
    {
        m_s->openedListeners.insert(m_s->next, std::move(handler));
        return m_s->next++;
    }
    Subscription listenForTokenRefresh(TokenHandler handler) override
    {
        m_s->tokenListeners.insert(m_s->next, std::move(handler));
        return m_s->next++;
    }
    QCoro::Task<> cancel(Subscription subscription) override
    {
        // At most one of these removes anything; an unknown or already cancelled id changes
        // nothing.
        m_s->messageListeners.remove(subscription);
        m_s->openedListeners.remove(subscription);
        m_s->tokenListeners.remove(subscription);
        co_return;
    }
    QCoro::Task<ApiResult<std::optional<PushMessage>>> initialMessage() override
    {
        co_return std::optional<PushMessage> {};
    }
    QCoro::Task<ApiResult<std::optional<QString>>> getToken() override
    {
        m_s->calls << QStringLiteral("getToken");
        co_return std::optional<QString> { m_s->token };
    }
    QCoro::Task<ApiStatus> deleteToken() override
    {
        // Recorded before the failure check, so a test sees the attempt even when it fails.
        m_s->calls << QStringLiteral("deleteToken");
        if (m_s->deleteFails)
            co_return ApiError::apiException(QStringLiteral("push service unreachable"));
        co_return Done {};
    }
    QCoro::Task<ApiStatus> subscribeToTopic(QString topic) override
    {
        m_s->topics << topic;
        co_return Done {};
    }
    QCoro::Task<ApiStatus> unsubscribeFromTopic(QString topic) override
    {
        m_s->unsubscribed << topic;
        // `topics` may hold a topic twice after two subscriptions; one unsubscribe drops both,
        // while `unsubscribed` gains an entry per call, even for a topic never subscribed.
        m_s->topics.removeAll(topic);
        co_return Done {};
    }

private:
    std::shared_ptr<FakePushState> m_s;
};

/// Adds both push roles over `state` to `platform`.
inline void addFakePush(PlatformServices &platform, const std::shared_ptr<FakePushState> &state)
{
    // Both roles share ownership of the state, so it outlives the caller's own pointer.
    platform.add(std::make_unique<FakePushCore>(state));
    platform.add(std::make_unique<FakePush>(state));
}
