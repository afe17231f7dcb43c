#pragma once

#include "appservices.h"
#include "imagecache.h"
#include "requestscope.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

/// A picture of the Frigate server: its candidate addresses are tried in order on the shared media
/// connection with the session's media headers, and the first that decodes is drawn. A candidate
/// that fails for any reason (no answer, a timeout, a refusal, a status other than 200, a picture
/// that does not decode) moves on to the next; with `retryOnce` it is first asked once more after a
/// pause. With a `cacheFolder` a picture is
/// looked for in the folder's memory and on disk first and stored there once shown. Decoding runs
/// off the UI thread. Callers
/// show their own placeholder and error views by `status`. Its requests belong to the item: new
/// candidates or the item's end cancel them.
class FrigateAuthImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged REQUIRED)
    /// A single candidate.
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged FINAL)
    Q_PROPERTY(QList<QString> candidates READ candidates WRITE setCandidates NOTIFY candidatesChanged FINAL)
    Q_PROPERTY(ImageCache::Folder cacheFolder READ cacheFolder WRITE setCacheFolder NOTIFY cacheFolderChanged FINAL)
    /// The name the picture is kept under in `cacheFolder`, whichever candidate gave it; empty:
    /// each candidate's own address.
    Q_PROPERTY(QString cacheKey READ cacheKey WRITE setCacheKey NOTIFY cacheKeyChanged FINAL)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged FINAL)
    /// Every failed candidate is asked once more after `kRetryDelayMs`, and each request carries
    /// "t=<candidate index>-<retry>", so no cache on the way answers a retry.
    Q_PROPERTY(bool retryOnce READ retryOnce WRITE setRetryOnce NOTIFY retryOnceChanged FINAL)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    /// Rounds the corners of what is drawn.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged FINAL)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged FINAL)
    /// The candidate being tried or shown.
    Q_PROPERTY(int index READ index NOTIFY indexChanged FINAL)

public:
    /// The whole answer, connecting included, arrives within this or the attempt fails.
    static constexpr int kTimeLimitMs = 15000;
    /// The pause before a failed candidate is asked again (`retryOnce`).
    static constexpr int kRetryDelayMs = 700;

    /// Error: every candidate failed (or there is none).
    enum Status { Loading, Ready, Error };
    Q_ENUM(Status)
    enum FillMode {
        Cover, // fill the box, crop the overflow around the centre
        ShrinkToFit, // centred, scaled down to fit but never up
    };
    Q_ENUM(FillMode)

    explicit FrigateAuthImage(QQuickItem *parent = nullptr);
    ~FrigateAuthImage() override;

    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);
    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QStringList candidates() const { return m_candidates; }
    void setCandidates(const QStringList &candidates);
    ImageCache::Folder cacheFolder() const { return m_folder; }
    void setCacheFolder(ImageCache::Folder folder);
    QString cacheKey() const { return m_cacheKey; }
    void setCacheKey(const QString &key);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    bool retryOnce() const { return m_retryOnce; }
    void setRetryOnce(bool retry);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    Status status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    int index() const { return m_index; }
    /// The decoded picture of the Ready state.
    const QImage &image() const { return m_image; }

    /// `candidate` with the marker of attempt `retry` at candidate `index`.
    static QString attemptUrl(const QString &candidate, int index, int retry);

    /// Walks the candidates again when none gave a picture (the server may have made it since),
    /// or once more after the walk under way when that one fails; a picture shown stays. The error
    /// stays shown while it walks: a walk that fails again changes nothing on screen.
    Q_INVOKABLE void reload();

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void servicesChanged();
    void urlChanged();
    void candidatesChanged();
    void cacheFolderChanged();
    void cacheKeyChanged();
    void fillModeChanged();
    void retryOnceChanged();
    void backgroundColorChanged();
    void radiusChanged();
    void statusChanged();
    void indexChanged();
    /// After every frame drawn in the error state.
    void errorShown();
    /// The encoded bytes of a picture just shown from disk or the server (not from memory), for a
    /// screen that works on what the user saw.
    void imageLoaded(const QByteArray &bytes);

protected:
    void componentComplete() override;

private:
    /// `keepError`: the error state stays while the walk runs, until a picture replaces it.
    void restart(bool keepError = false);
    void attempt();
    /// `afterLogin`: the repeat of a load the server refused, which starts no second login.
    void load(const QString &url, bool afterLogin = false);
    /// Decodes off the UI thread the bytes, or the file's when `file` is set.
    void decode(QByteArray bytes, QString file);
    void failed(const QString &errorText);
    /// Every candidate failed: the error state, or the walk again that a reload asked for.
    void giveUp(const QString &errorText);
    void setIndex(int index);
    void setResult(Status status, QImage image, QString errorText);
    ImageCache *cache() const;
    QString keyOf(const QString &candidate) const;

    QPointer<AppServices> m_services;
    QString m_url;
    QStringList m_candidates;
    ImageCache::Folder m_folder = ImageCache::NoFolder;
    QString m_cacheKey;
    FillMode m_fillMode = Cover;
    bool m_retryOnce = false;
    QColor m_background = Qt::transparent;
    qreal m_radius = 0;
    Status m_status = Loading;
    QString m_errorText;
    QString m_walkError; // the last failure of the walk under way
    QImage m_image;
    int m_index = 0;
    int m_retry = 0;
    bool m_walking = false; // a walk over the candidates is under way
    bool m_reloadPending = false;
    QTimer m_retryTimer;
    RequestScope m_scope;
    // The request under way, deleted with the item rather than aborted (see the destructor).
    QPointer<QNetworkReply> m_reply;
    quint64 m_generation = 0;
};
