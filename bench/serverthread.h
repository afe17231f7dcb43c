#pragma once
// The fake server on a thread of its own: on the UI thread its answers would queue behind the
// player's frames (and the frames behind its answers), which a real server never does.
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <functional>

class ServerThread
{
public:
    ServerThread()
    {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
    }
    ~ServerThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    ServerThread(const ServerThread &) = delete;
    ServerThread &operator=(const ServerThread &) = delete;

    /// Runs `work` on the server's thread and waits for it: make, set up and delete the server
    /// there.
    void run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_anchor, work, Qt::BlockingQueuedConnection);
    }

    QThread *thread() { return &m_thread; }

private:
    QThread m_thread;
    QObject m_anchor;
};
