#pragma once

#include "eventrecord.h"
#include "pagestate.h"

#include <QCoroTask>
#include <QList>
#include <QtQml/qqmlregistration.h>

class FrigateApiClient;

/// Backs EventDetailPage: loads one event, derives what the tabs show (facts, image URLs, the best
/// snapshot, the lifecycle frames, the Frigate+ state) and runs the edits (description, sub label,
/// false positive, Frigate+). Its requests belong to it: when the page goes, they end and no
/// message follows. UI thread only.
class EventDetailPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString eventId READ eventId WRITE setEventId NOTIFY eventIdChanged FINAL)
    Q_PROPERTY(qreal windowHeight READ windowHeight WRITE setWindowHeight NOTIFY geometryChanged FINAL)
    Q_PROPERTY(bool tablet READ tablet NOTIFY geometryChanged FINAL)

    Q_PROPERTY(Body body READ body NOTIFY changed FINAL)

    // The event's facts, as the rows show them.
    Q_PROPERTY(QString label READ label NOTIFY changed FINAL)
    /// Empty when none; the row shows "-".
    Q_PROPERTY(QString subLabel READ subLabel NOTIFY changed FINAL)
    Q_PROPERTY(QString topScoreText READ topScoreText NOTIFY changed FINAL)
    Q_PROPERTY(QString thumbScoreText READ thumbScoreText NOTIFY changed FINAL)
    Q_PROPERTY(QString camera READ camera NOTIFY changed FINAL)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed FINAL)
    Q_PROPERTY(QString plusId READ plusId NOTIFY changed FINAL)
    Q_PROPERTY(bool alreadySubmitted READ alreadySubmitted NOTIFY changed FINAL)
    Q_PROPERTY(bool falsePositive READ falsePositive NOTIFY changed FINAL)

    // Images.
    Q_PROPERTY(QString thumbUrl READ thumbUrl NOTIFY changed FINAL)
    Q_PROPERTY(QString bestSnapshotUrl READ bestSnapshotUrl NOTIFY changed FINAL)
    Q_PROPERTY(bool snapshotResolved READ snapshotResolved NOTIFY changed FINAL)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY changed FINAL)
    /// The Details header's image: the thumbnail, else the best snapshot.
    Q_PROPERTY(QString headerImageUrl READ headerImageUrl NOTIFY changed FINAL)
    /// The Details snapshot panel's image: the best snapshot, else the thumbnail.
    Q_PROPERTY(QString panelImageUrl READ panelImageUrl NOTIFY changed FINAL)
    Q_PROPERTY(bool clipAvailable READ clipAvailable NOTIFY changed FINAL)

    // Frigate+.
    Q_PROPERTY(bool plusDisabled READ plusDisabled NOTIFY changed FINAL)
    Q_PROPERTY(bool submittingPlus READ submittingPlus NOTIFY changed FINAL)
    Q_PROPERTY(bool markingFalsePositive READ markingFalsePositive NOTIFY changed FINAL)

    // Description and sub label.
    Q_PROPERTY(
        QString descriptionText READ descriptionText WRITE setDescriptionText NOTIFY descriptionTextChanged FINAL)
    Q_PROPERTY(QString subLabelText READ subLabelText WRITE setSubLabelText NOTIFY subLabelTextChanged FINAL)
    Q_PROPERTY(bool savingDescription READ savingDescription NOTIFY changed FINAL)
    /// The latest answer of the on-device model query: the description button is shown.
    Q_PROPERTY(bool aiAvailable READ aiAvailable NOTIFY changed FINAL)
    Q_PROPERTY(bool generatingDescription READ generatingDescription NOTIFY changed FINAL)
    Q_PROPERTY(bool savingSubLabel READ savingSubLabel NOTIFY changed FINAL)

    // Lifecycle.
    Q_PROPERTY(bool hasLifecycle READ hasLifecycle NOTIFY changed FINAL)
    Q_PROPERTY(int lifeIndex READ lifeIndex NOTIFY changed FINAL)
    Q_PROPERTY(int lifeCount READ lifeCount NOTIFY changed FINAL)
    Q_PROPERTY(QString lifeTimeText READ lifeTimeText NOTIFY changed FINAL)
    Q_PROPERTY(QString lifeFrameUrl READ lifeFrameUrl NOTIFY changed FINAL)
    Q_PROPERTY(bool canPrev READ canPrev NOTIFY changed FINAL)
    Q_PROPERTY(bool canNext READ canNext NOTIFY changed FINAL)

public:
    enum Body { Loading, Failed, Ready };
    Q_ENUM(Body)

    static constexpr qreal kTabletMinWidth = 980;
    static constexpr int kProbeLimitMs = 8000;
    static constexpr qreal kHeaderImageBesideWidth = 420;

    explicit EventDetailPageState(QObject *parent = nullptr);
    ~EventDetailPageState() override;

    QString eventId() const { return m_eventId; }
    void setEventId(const QString &id);
    qreal windowHeight() const { return m_windowHeight; }
    void setWindowHeight(qreal height);
    bool tablet() const { return isTabletLayout(windowWidth(), m_windowHeight); }

    Body body() const { return m_body; }
    const EventRecord &record() const { return m_event; }

    QString label() const { return m_event.label(); }
    QString subLabel() const { return m_event.subLabel(); }
    QString topScoreText() const { return EventRecord::pct(m_event.topScore()); }
    QString thumbScoreText() const;
    QString camera() const { return m_event.camera(); }
    QString timeText() const { return EventRecord::fmtDateTime(m_event.timeValue()); }
    QString plusId() const { return m_event.plusId(); }
    bool alreadySubmitted() const { return m_event.alreadySubmittedToPlus(); }
    bool falsePositive() const { return m_event.falsePositive(); }

    QString thumbUrl() const { return m_thumbUrl; }
    QString bestSnapshotUrl() const { return m_bestSnapshotUrl; }
    bool snapshotResolved() const { return m_snapshotResolved; }
    bool hasSnapshot() const { return m_hasSnapshot; }
    QString headerImageUrl() const { return m_thumbUrl.isEmpty() ? m_bestSnapshotUrl : m_thumbUrl; }
    QString panelImageUrl() const { return m_bestSnapshotUrl.isEmpty() ? m_thumbUrl : m_bestSnapshotUrl; }
    bool clipAvailable() const { return !m_videoUrl.isEmpty(); }

    bool plusDisabled() const
    {
        return alreadySubmitted() || m_submittingPlus || m_markingFalsePositive || !m_hasSnapshot;
    }
    bool submittingPlus() const { return m_submittingPlus; }
    bool markingFalsePositive() const { return m_markingFalsePositive; }

    QString descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString &text);
    QString subLabelText() const { return m_subLabelText; }
    void setSubLabelText(const QString &text);
    bool savingDescription() const { return m_savingDescription; }
    bool aiAvailable() const { return m_aiAvailable; }
    bool generatingDescription() const { return m_generatingDescription; }
    bool savingSubLabel() const { return m_savingSubLabel; }

    bool hasLifecycle() const { return !m_lifeTimes.isEmpty() && camera() != QLatin1String("-"); }
    int lifeIndex() const { return m_lifeIndex; }
    int lifeCount() const { return static_cast<int>(m_lifeTimes.size()); }
    QString lifeTimeText() const;
    QString lifeFrameUrl() const;
    bool canPrev() const { return m_lifeIndex > 0; }
    bool canNext() const { return m_lifeIndex < lifeCount() - 1; }

    /// Fetches the event again and derives everything from it.
    Q_INVOKABLE void load() { runLoad(); }
    Q_INVOKABLE void prevFrame();
    Q_INVOKABLE void nextFrame();
    Q_INVOKABLE void saveDescription() { runSaveDescription(); }
    /// Asks the on-device service again whether an enabled model is installed (each Details build).
    Q_INVOKABLE void refreshAiAvailability();
    /// An image view of the screen has shown these bytes: the description prefers them to a download.
    Q_INVOKABLE void cacheImageBytes(const QByteArray &bytes);
    /// Describes the event's image on the device into the description editor (not saved).
    Q_INVOKABLE void generateDescription() { runGenerateDescription(); }
    /// JPEG, PNG or WebP by their first bytes.
    static bool looksLikeImageBytes(const QByteArray &bytes);
    /// Where an image of the event may be fetched, best first, without duplicates.
    QStringList aiImageCandidates() const;
    /// Puts the event's sub label into the editor before the dialog opens; a cancelled edit is dropped.
    Q_INVOKABLE void beginSubLabelEdit() { setSubLabelText(subLabel()); }
    Q_INVOKABLE void saveSubLabel() { runSaveSubLabel(); }
    Q_INVOKABLE void submitToPlus() { runSubmitToPlus(); }
    Q_INVOKABLE void markFalsePositive() { runMarkFalsePositive(); }

    static bool isTabletLayout(qreal windowWidth, qreal windowHeight);
    /// The Details header card puts its image beside the rows from this inner width on, else below.
    Q_INVOKABLE static bool headerImageBeside(qreal innerWidth) { return innerWidth >= kHeaderImageBesideWidth; }
    /// Yields true when `url` answers (200-399, no redirect followed) with an image content type.
    static QCoro::Task<bool>
    isImageUrlAvailable(std::shared_ptr<FrigateApiClient> client, QString url, RequestScope::Handle scope = {});

Q_SIGNALS:
    void eventIdChanged();
    void geometryChanged();
    void changed();
    void descriptionTextChanged();
    void subLabelTextChanged();
    /// The sub-label save has ended (and the reload after a success): the dialog may close.
    void subLabelSaveEnded();

protected:
    void pageReady() override { maybeStart(); }

private:
    QCoro::Task<> runLoad();
    QCoro::Task<> runSaveDescription();
    QCoro::Task<> runSaveSubLabel();
    QCoro::Task<> runSubmitToPlus();
    QCoro::Task<> runMarkFalsePositive();
    QCoro::Task<> runGenerateDescription();
    QCoro::Task<QByteArray> downloadFirstAvailableAiImage(QStringList candidates);
    QCoro::Task<QString> pickBestSnapshotUrl(std::shared_ptr<FrigateApiClient> client, EventRecord event);

    QString path(const QString &tail) const;
    /// "<prefix><status><middle><detail>" for a refused request, "<other><text>" for any other failure.
    QString failureText(const char *requestKey, const char *otherKey, const ApiError &error) const;
    /// Every image URL carries "_=<ms>" from the services' clock.
    qint64 nowMs() const
    {
        return services() ? services()->now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    }
    void maybeStart();

    QString m_eventId;
    qreal m_windowHeight = 0;
    bool m_started = false;
    Body m_body = Loading;
    EventRecord m_event;
    QString m_videoUrl;
    QString m_thumbUrl;
    QString m_snapshotUrl;
    QString m_bestSnapshotUrl;
    bool m_snapshotResolved = false;
    bool m_hasSnapshot = false;
    bool m_submittingPlus = false;
    bool m_markingFalsePositive = false;
    bool m_savingDescription = false;
    bool m_savingSubLabel = false;
    bool m_aiAvailable = false;
    bool m_generatingDescription = false;
    QByteArray m_aiImageBytes;
    QString m_descriptionText;
    QString m_subLabelText;
    QList<double> m_lifeTimes;
    // One URL per frame and load: stepping back to a frame, or a rebuild, fetches nothing again.
    mutable QList<QString> m_lifeUrls;
    int m_lifeIndex = 0;
};
