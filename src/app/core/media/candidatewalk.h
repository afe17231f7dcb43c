#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <functional>
#include <vector>

class MpvController;

/// Plays the first of some addresses that plays: opens them one after the other on a player, moving
/// on when one fails to load or is not ready within the time limit, and reports the one that played
/// or that none did. An address whose server gave no answer at all skips the later addresses on
/// that server: they would fail the same way, each costing a request. The player stays its owner's; the walk only opens
/// files on it and listens. UI thread only.
class CandidateWalk : public QObject
{
    Q_OBJECT

public:
    /// When an address counts as playing.
    enum class Ready {
        Loaded, ///< mpv has opened the file
        Picture, ///< and its first frame gave the picture a size
    };
    /// Opens `url` on `player`: the caller's headers and certificate rule go with it.
    using Opener = std::function<void(MpvController *player, const QString &url)>;

    struct Outcome {
        bool played = false;
        int index = -1; ///< of the address that played, or -1
        QString url; ///< the address that played
        QString failure; ///< the last address's failure when none played; empty when none was tried

        static Outcome notPlayed(const QString &failure)
        {
            Outcome outcome;
            outcome.failure = failure;
            return outcome;
        }
    };

    explicit CandidateWalk(MpvController *player, QObject *parent = nullptr);
    ~CandidateWalk() override;

    /// Per address, from the moment it is handed to the player.
    void setTimeLimit(std::chrono::milliseconds limit) { m_limit = limit; }
    void setReady(Ready ready) { m_ready = ready; }
    /// The failure reported for an address that was not ready in time.
    void setTimeoutText(const QString &text) { m_timeoutText = text; }

    /// Starts over with `urls`, ending a walk under way without a report. An empty list reports
    /// "nothing played" at once.
    void start(const QStringList &urls, Opener opener);
    /// start(), completing with the outcome. A walk ended by a newer one or by the walk's deletion
    /// completes later from the event loop, as not played, with the failure "cancelled".
    QCoro::Task<Outcome> run(QStringList urls, Opener opener);
    /// Ends the walk under way without a report; the player keeps what it has.
    void cancel();

    bool running() const { return m_running; }
    /// The address being tried; empty when none is.
    QString currentUrl() const { return m_running ? m_urls.value(m_index) : QString(); }

Q_SIGNALS:
    /// One address failed; the next one follows unless it was the last.
    void attemptFailed(const QString &url, const QString &failure);
    /// The walk ended with `outcome`.
    void finished(const CandidateWalk::Outcome &outcome);

private:
    void openCurrent();
    void checkReady();
    void fail(const QString &failure, bool serverUnanswered = false);
    void finish(Outcome outcome);
    bool isReady() const;
    /// Completes run()'s callers later, from the event loop, as cancelled.
    void dropWaiters();

    QPointer<MpvController> m_player;
    Ready m_ready = Ready::Loaded;
    std::chrono::milliseconds m_limit { 15000 };
    QString m_timeoutText = QStringLiteral("opening timed out");
    QStringList m_urls;
    Opener m_opener;
    int m_index = 0;
    QStringList m_silentOrigins; // servers of this walk that gave no answer
    bool m_running = false;
    quint64 m_generation = 0; // moves on with every start and end: a handler may have started anew
    bool m_started = false; // the player took the current address (it said openStarted)
    QTimer m_timer;
    // run()'s callers: each gets the outcome written into its own frame before it resumes.
    struct Waiter {
        std::coroutine_handle<> handle;
        Outcome *outcome;
    };
    std::vector<Waiter> m_waiters;
};

Q_DECLARE_METATYPE(CandidateWalk::Outcome)
