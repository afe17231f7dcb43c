#pragma once

#include "apierror.h"
#include "candidatewalk.h"
#include "pagestate.h"

#include <QColor>
#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class FrigateApiClient;
class MpvController;

/// Backs ReviewDetailPage: loads one review item, marks it viewed once per page, plays the first of
/// its videos that opens (recording clip, recording preview, the item's own preview), and saves or
/// exports it. When the server is https with a self-signed certificate allowed, the video plays from
/// a copy in the cache folder that lives as long as the page. Its requests end with the page. UI
/// thread only.
class ReviewDetailPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString reviewId READ reviewId WRITE setReviewId NOTIFY reviewIdChanged FINAL)
    Q_PROPERTY(MpvController *player READ player CONSTANT FINAL)
    Q_PROPERTY(Body body READ body NOTIFY stateChanged FINAL)

    Q_PROPERTY(bool hasItem READ hasItem NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString cameraName READ cameraName NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString labelsText READ labelsText NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString startText READ startText NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString endText READ endText NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString rawJson READ rawJson NOTIFY stateChanged FINAL)
    /// The URL playing (or to be saved), without user information.
    Q_PROPERTY(QString clipUrl READ clipUrl NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool reviewed READ reviewed NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool opening READ opening NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool exporting READ exporting NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool marking READ marking NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool canExport READ canExport NOTIFY stateChanged FINAL)

    // Colours over the video, the same in both themes: the picture decides what stays legible.
    Q_PROPERTY(int panelMaxHeight READ panelMaxHeight CONSTANT FINAL)
    Q_PROPERTY(int errorMaxWidth READ errorMaxWidth CONSTANT FINAL)
    Q_PROPERTY(QColor videoBackdrop READ videoBackdrop CONSTANT FINAL)
    Q_PROPERTY(QColor busyVeil READ busyVeil CONSTANT FINAL)

public:
    /// What the page body shows.
    enum Body { Loading, Error, Wide, Narrow };
    Q_ENUM(Body)

    static constexpr std::chrono::milliseconds kOpenTimeLimit { 20000 };

    /// Whole seconds of a range.
    struct Range {
        qint64 start = 0;
        qint64 end = 0;
    };

    explicit ReviewDetailPageState(QObject *parent = nullptr);
    ~ReviewDetailPageState() override;

    QString reviewId() const { return m_reviewId; }
    void setReviewId(const QString &id);
    MpvController *player() const { return m_player; }
    Body body() const;
    static int panelMaxHeight() { return 320; }
    static int errorMaxWidth() { return 720; }
    static QColor videoBackdrop() { return QColor::fromRgba(0xFF000000); }
    static QColor busyVeil() { return QColor::fromRgba(0x33000000); }

    bool hasItem() const { return m_item.has_value(); }
    QString cameraName() const;
    /// What was seen ("person, car"): the item's labels and objects, never its event ids.
    QString labelsText() const;
    QString startText() const;
    QString endText() const;
    QString rawJson() const;
    QString clipUrl() const;
    bool reviewed() const { return m_reviewed; }
    bool opening() const { return m_opening; }
    bool saving() const { return m_saving; }
    bool exporting() const { return m_exporting; }
    bool marking() const { return m_marking; }
    bool busy() const { return m_opening || m_saving || m_exporting || m_marking; }
    bool canSave() const { return !m_saving && !m_currentUrl.isEmpty(); }
    bool canExport() const { return !m_exporting && m_item.has_value(); }

    /// Loads the item (once the page is up; Refresh and Retry again).
    Q_INVOKABLE void load();
    Q_INVOKABLE void save();
    Q_INVOKABLE void exportToServer();
    /// The two-column layout from this window width on.
    Q_INVOKABLE static bool isWide(qreal windowWidth) { return windowWidth >= 900; }

    // The rules, for tests.
    /// Whether the server already counts the item as reviewed.
    static bool isReviewed(const QJsonObject &item);
    /// The clip and preview range: a second more on each side, never below 0, at least two seconds.
    static Range clipRange(double start, double end);
    /// The export range: the item's own seconds, at least one.
    static Range exportRange(double start, double end);
    static QStringList candidates(const FrigateApiClient &client, const QJsonObject &item, const QString &reviewId);
    static QString fmtDateTime(double epochSeconds);

    // State, for tests.
    QStringList candidateUrls() const { return m_candidates; }
    QString currentUrl() const { return m_currentUrl; }
    QString localFilePath() const { return m_localFilePath; }
    void setOpenTimeLimit(std::chrono::milliseconds limit) { m_openLimit = limit; }

Q_SIGNALS:
    void reviewIdChanged();
    void stateChanged();
    /// A load ended (with the item or with an error).
    void loaded();

protected:
    void pageReady() override;

private:
    QCoro::Task<> runLoad();
    QCoro::Task<> autoMarkViewed();
    QCoro::Task<> openVideo();
    QCoro::Task<ApiResult<QString>> downloadPlayable(std::shared_ptr<FrigateApiClient> client);
    QCoro::Task<> runSave();
    QCoro::Task<> runExport();
    void openEnded(const CandidateWalk::Outcome &outcome);
    void removeLocalFile();

    QString m_reviewId;
    MpvController *m_player = nullptr;
    bool m_started = false;

    std::optional<QJsonObject> m_item;
    bool m_opening = false;
    bool m_saving = false;
    bool m_exporting = false;
    bool m_marking = false;
    QString m_currentUrl;
    QString m_localFilePath;
    QStringList m_candidates;
    bool m_reviewed = false;
    bool m_autoMarkDone = false;

    // The open that runs: remote candidates in turn, or the local copy.
    bool m_openingLocal = false;
    CandidateWalk *m_walk = nullptr;
    std::chrono::milliseconds m_openLimit;
};
