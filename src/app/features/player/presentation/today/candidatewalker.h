#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

/// Walks a thumbnail's candidate addresses one at a time: a failed address is tried once more
/// after 700 ms, then the next one; a different list starts over from the first.
class CandidateWalker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<QString> urls READ urls WRITE setUrls NOTIFY urlsChanged FINAL)
    /// The address of the current attempt, with its "t=<index>-<retry>" marker; empty without candidates.
    Q_PROPERTY(QString currentUrl READ currentUrl NOTIFY attemptChanged FINAL)
    Q_PROPERTY(int index READ index NOTIFY attemptChanged FINAL)
    Q_PROPERTY(int retry READ retry NOTIFY attemptChanged FINAL)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY attemptChanged FINAL)

public:
    static constexpr int kRetryDelayMs = 700;

    explicit CandidateWalker(QObject *parent = nullptr);

    QStringList urls() const { return m_urls; }
    void setUrls(const QStringList &urls);
    QString currentUrl() const;
    int index() const { return m_index; }
    int retry() const { return m_retry; }
    bool hasMore() const { return m_index + 1 < m_urls.size(); }

    /// The current attempt failed.
    Q_INVOKABLE void failed();

Q_SIGNALS:
    void urlsChanged();
    void attemptChanged();

private:
    QStringList m_urls;
    int m_index = 0;
    int m_retry = 0;
    QTimer m_retryTimer;
};
