/*
 * Keeps an index and a retry count, from which currentUrl() builds the address to load; failed()
 * moves them on. Two candidates run as 0/0, 0/1, 1/0, 1/1, after which failed() changes nothing.
 */
#include "candidatewalker.h"

#include "todayactivity.h"

CandidateWalker::CandidateWalker(QObject *parent)
    : QObject(parent)
{
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(kRetryDelayMs);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        m_retry = 1;
        Q_EMIT attemptChanged();
    });
}

void CandidateWalker::setUrls(const QStringList &urls)
{
    if (urls == m_urls)
        return;
    m_urls = urls;
    m_index = 0;
    m_retry = 0;
    m_retryTimer.stop();
    Q_EMIT urlsChanged();
    Q_EMIT attemptChanged();
}

QString CandidateWalker::currentUrl() const
{
    if (m_index >= m_urls.size())
        return {};
    return TodayActivity::attemptUrl(m_urls.at(m_index), m_index, m_retry);
}

void CandidateWalker::failed()
{
    if (m_retryTimer.isActive() || m_index >= m_urls.size())
        return;
    if (m_retry == 0) {
        m_retryTimer.start();
        return;
    }
    if (!hasMore())
        return;
    // The next candidate after the current frame, so the failed image settles first.
    QMetaObject::invokeMethod(
        this,
        [this, urls = m_urls, index = m_index] {
            // Two reports of one failure queue two steps; the first moves the index, so the second
            // no longer matches and no candidate is skipped. A new list voids the step too.
            if (urls != m_urls || index != m_index)
                return;
            ++m_index;
            m_retry = 0;
            Q_EMIT attemptChanged();
        },
        Qt::QueuedConnection);
}
