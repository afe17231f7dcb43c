#include "videodownload.h"

#include "medianetwork.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace VideoDownload
{

bool looksLikeVideo(const QByteArray &contentType, const QByteArray &head)
{
    const QByteArray type = contentType.trimmed().toLower();
    if (type.startsWith("text/") || type.contains("json") || type.contains("html"))
        return false;
    return type.startsWith("video/") || head.mid(4, 4) == "ftyp";
}

QCoro::Task<std::optional<QString>>
saveTo(const FrigateApiClient *client, QString url, QString target, const QObject *owner, Options options)
{
    // QSaveFile writes beside the target and renames only on commit().
    QSaveFile out(target);
    QString problem;
    if (!out.open(QIODevice::WriteOnly))
        problem = QStringLiteral("Cannot write %1: %2").arg(target, out.errorString());
    qint64 written = 0;
    if (problem.isEmpty()) {
        QPointer<QNetworkReply> reply = MediaNetwork::get(client, MediaNetwork::request(client, url));
        bool ownerGone = false;
        QMetaObject::Connection ownerWatch;
        if (owner) {
            ownerWatch = QObject::connect(owner, &QObject::destroyed, reply.data(), [reply, &ownerGone] {
                ownerGone = true;
                reply->abort();
            });
        }
        QTimer idle;
        idle.setSingleShot(true);
        idle.setInterval(options.idleLimitMs);
        bool checked = false;
        QByteArray head;
        const auto fail = [&](const QString &why) {
            if (problem.isEmpty())
                problem = why;
            // Not from inside the reply's own signal: its finish resumes (and ends) this save.
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        };
        QObject::connect(&idle, &QTimer::timeout, reply.data(), [&] {
            fail(QStringLiteral("the server stopped sending"));
        });
        const auto drain = [&] {
            idle.start();
            if (!problem.isEmpty())
                return;
            if (!checked) {
                const int status = MediaNetwork::status(reply);
                if (status < 200 || status > 299) {
                    fail(QStringLiteral("HTTP %1").arg(status));
                    return;
                }
                head = reply->peek(8);
                if (head.size() < 8 && !reply->isFinished())
                    return; // too little to tell yet
                checked = true;
                if (!looksLikeVideo(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), head)) {
                    fail(QStringLiteral("the answer is not a video"));
                    return;
                }
            }
            const QByteArray chunk = reply->readAll();
            if (out.write(chunk) != chunk.size()) {
                fail(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
                return;
            }
            written += chunk.size();
        };
        QObject::connect(reply.data(), &QNetworkReply::readyRead, reply.data(), drain);
        QObject::connect(reply.data(),
            &QNetworkReply::downloadProgress,
            reply.data(),
            [&options](qint64 received, qint64 total) {
                if (options.progress)
                    options.progress(total > 0 ? std::clamp(double(received) / double(total), 0.0, 1.0) : -1.0);
            });
        idle.start();
        co_await MediaNetwork::ended(reply.data());
        idle.stop();
        QObject::disconnect(ownerWatch); // it points into this frame
        if (ownerGone)
            problem = QStringLiteral("cancelled");
        else if (!reply)
            problem = QStringLiteral("the download was cut off");
        if (problem.isEmpty() && reply->error() == QNetworkReply::NoError)
            drain(); // what arrived with the end
        if (problem.isEmpty()) {
            const int status = MediaNetwork::status(reply);
            if (reply->error() != QNetworkReply::NoError)
                problem = reply->errorString();
            else if (status < 200 || status > 299)
                problem = QStringLiteral("HTTP %1").arg(status);
            else if (MediaNetwork::endedEarly(reply, written))
                problem = QStringLiteral("the download was cut off");
            else if (written == 0)
                problem = QStringLiteral("empty body");
            else if (!checked && !looksLikeVideo(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), head))
                problem = QStringLiteral("the answer is not a video");
        }
        if (reply) {
            reply->disconnect();
            reply->deleteLater();
        }
    }
    if (problem.isEmpty() && !out.commit())
        problem = QStringLiteral("Cannot write %1: %2").arg(target, out.errorString());
    if (problem.isEmpty())
        co_return std::nullopt;
    out.cancelWriting();
    // A name reserved in the default folder was created empty: it goes with the failure.
    if (QFileInfo(target).exists() && QFileInfo(target).size() == 0)
        QFile::remove(target);
    co_return problem;
}

} // namespace VideoDownload
