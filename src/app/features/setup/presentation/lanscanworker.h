#pragma once

#include "foundhost.h"

#include <QObject>
#include <QString>

#include <chrono>

/// The discovery scan, run on a thread of its own: tries every address .1-.254 of a /24 on
/// Frigate's ports 5000 and 8971, 48 attempts at a time, and reports each server, the end or a
/// failure by signals that the sheet receives through queued connections (so their arguments are
/// copied values). Lives and dies on its thread; shares nothing with the UI thread.
class LanScanWorker : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBatchSize = 48;
    static constexpr std::chrono::milliseconds kConnectTimeout { 280 };
    /// How long an open port has to answer "/api/version" before it counts as not Frigate.
    static constexpr std::chrono::milliseconds kAnswerTimeout { 1200 };

    explicit LanScanWorker(QObject *parent = nullptr);

public Q_SLOTS:
    /// The entry: scans `prefix` ("a.b.c.") .1 to .254.
    void run(const QString &prefix);

Q_SIGNALS:
    void found(const FoundHost &host);
    void finished();
    void failed(const QString &text);

private:
    void nextBatch();
    void probeHost(const QString &host, int port, bool ssl);
    void attemptEnded();

    QString m_prefix;
    int m_next = 1;
    int m_pending = 0;
};
