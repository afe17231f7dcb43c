#include "candidatewalk.h"

#include "mediaurls.h"
#include "mpvcontroller.h"

#include <QCoreApplication>

#include <utility>

CandidateWalk::CandidateWalk(MpvController *player, QObject *parent)
    : QObject(parent)
    , m_player(player)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_running)
            return;
        if (isReady())
            checkReady();
        else
            fail(m_timeoutText);
    });
    if (!player)
        return;
    connect(player, &MpvController::openStarted, this, [this] {
        if (m_running)
            m_started = true;
    });
    connect(player, &MpvController::fileLoadedChanged, this, &CandidateWalk::checkReady);
    connect(player, &MpvController::videoParamsChanged, this, &CandidateWalk::checkReady);
    connect(player, &MpvController::loadFailed, this, [this](const QString &failure) {
        if (m_running)
            fail(failure.isEmpty() ? QStringLiteral("load failed") : failure, m_player && m_player->serverUnanswered());
    });
    connect(player, &MpvController::ended, this, [this] {
        if (m_running && !isReady())
            fail(QStringLiteral("the media ended before it played"));
    });
}

CandidateWalk::~CandidateWalk()
{
    m_timer.stop();
    m_running = false;
    dropWaiters();
}

void CandidateWalk::start(const QStringList &urls, Opener opener)
{
    cancel();
    m_urls = urls;
    m_opener = std::move(opener);
    m_index = 0;
    m_silentOrigins.clear();
    m_running = true;
    if (m_urls.isEmpty()) {
        finish({});
        return;
    }
    openCurrent();
}

QCoro::Task<CandidateWalk::Outcome> CandidateWalk::run(QStringList urls, Opener opener)
{
    Outcome outcome;
    // A walk can end inside start(): every address refused at once, or none given.
    bool ended = false;
    const auto once = connect(this, &CandidateWalk::finished, this, [&outcome, &ended](const Outcome &result) {
        outcome = result;
        ended = true;
    });
    start(urls, std::move(opener));
    disconnect(once);
    if (ended)
        co_return outcome;
    struct Ended {
        CandidateWalk *walk;
        Outcome *outcome;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { walk->m_waiters.push_back({ waiter, outcome }); }
        void await_resume() const noexcept { }
    };
    // Resumed with the outcome written here; the walk may be gone by then.
    co_await Ended { this, &outcome };
    co_return outcome;
}

void CandidateWalk::cancel()
{
    m_timer.stop();
    m_running = false;
    ++m_generation;
    dropWaiters();
}

void CandidateWalk::dropWaiters()
{
    auto *app = QCoreApplication::instance();
    for (const Waiter &waiter : std::exchange(m_waiters, {})) {
        *waiter.outcome = Outcome::notPlayed(QStringLiteral("cancelled"));
        // Later, so the caller does not go on inside whatever ended this walk (its owner's
        // destructor, a newer start).
        if (app)
            QMetaObject::invokeMethod(
                app,
                [handle = waiter.handle] {
                    handle.resume();
                },
                Qt::QueuedConnection);
    }
}

void CandidateWalk::openCurrent()
{
    if (!m_player) {
        finish(Outcome::notPlayed(QStringLiteral("player closed")));
        return;
    }
    m_started = false;
    m_timer.start(m_limit);
    // The player may refuse at once (loadFailed inside open): fail() has moved on by the return.
    m_opener(m_player, m_urls.at(m_index));
}

bool CandidateWalk::isReady() const
{
    if (!m_player || !m_started || !m_player->isFileLoaded())
        return false;
    return m_ready == Ready::Loaded || (m_player->videoWidth() > 0 && m_player->videoHeight() > 0);
}

void CandidateWalk::checkReady()
{
    if (m_running && isReady())
        finish({ .played = true, .index = m_index, .url = m_urls.at(m_index), .failure = {} });
}

void CandidateWalk::fail(const QString &failure, bool serverUnanswered)
{
    m_timer.stop();
    const quint64 generation = m_generation;
    const QString failedUrl = m_urls.at(m_index);
    Q_EMIT attemptFailed(failedUrl, failure);
    if (generation != m_generation)
        return;
    if (serverUnanswered) {
        if (const QString origin = MediaUrls::origin(failedUrl); !origin.isEmpty())
            m_silentOrigins << origin;
    }
    do
        ++m_index;
    while (m_index < m_urls.size() && m_silentOrigins.contains(MediaUrls::origin(m_urls.at(m_index))));
    if (m_index < m_urls.size()) {
        openCurrent();
        return;
    }
    finish(Outcome::notPlayed(failure));
}

void CandidateWalk::finish(Outcome outcome)
{
    m_timer.stop();
    m_running = false;
    ++m_generation;
    // Taken first: a handler of finished() may start the next walk.
    const auto waiters = std::exchange(m_waiters, {});
    Q_EMIT finished(outcome);
    for (const Waiter &waiter : waiters) {
        *waiter.outcome = outcome;
        waiter.handle.resume();
    }
}
