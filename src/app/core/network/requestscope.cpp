#include "requestscope.h"

#include <QCoreApplication>

void RequestScope::Handle::track(QNetworkReply *reply) const
{
    if (!m_state || !reply)
        return;
    if (m_state->cancelled) {
        reply->abort();
        return;
    }
    m_state->replies.removeIf([](const QPointer<QNetworkReply> &r) {
        return r.isNull() || r->isFinished();
    });
    m_state->replies.append(reply);
}

RequestScope::RequestScope()
    : m_state(std::make_shared<Handle::State>())
{
}

RequestScope::~RequestScope()
{
    cancel();
}

void RequestScope::cancel()
{
    auto old = std::exchange(m_state, std::make_shared<Handle::State>());
    old->cancelled = true;
    const auto replies = std::exchange(old->replies, {});
    for (const auto &reply : replies) {
        if (reply && !reply->isFinished()) {
            // What the network thread already queued for the reply (a refused connection, say) is of
            // no use once it is aborted, and Qt would report that error after the abort's own.
            QCoreApplication::removePostedEvents(reply, QEvent::MetaCall);
            reply->abort();
        }
    }
}
