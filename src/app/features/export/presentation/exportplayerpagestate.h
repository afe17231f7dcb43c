#pragma once

#include "mpvcontroller.h"
#include "pagestate.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class CandidateWalk;

/// Backs ExportPlayerPage: the export's record, where it plays from (the cached copy, the cache
/// filled now, or the first remote address that becomes usable), the caching and saving progress
/// and the error. Only the newest load may change the state; the page's requests end with it.
class ExportPlayerPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString exportId READ exportId WRITE setExportId NOTIFY exportIdChanged FINAL)
    Q_PROPERTY(MpvController *controller READ controller CONSTANT FINAL)
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    Q_PROPERTY(QString camera READ camera NOTIFY changed FINAL)
    Q_PROPERTY(QString videoPath READ videoPath NOTIFY changed FINAL)
    /// The export's name and time range as the exports list shows them.
    Q_PROPERTY(QString name READ name NOTIFY changed FINAL)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed FINAL)
    Q_PROPERTY(QString source READ source NOTIFY changed FINAL)
    Q_PROPERTY(QString sourceLabel READ sourceLabel NOTIFY changed FINAL)
    Q_PROPERTY(bool caching READ caching NOTIFY changed FINAL)
    /// 0..1, negative while unknown.
    Q_PROPERTY(double cachingProgress READ cachingProgress NOTIFY changed FINAL)
    Q_PROPERTY(bool saving READ saving NOTIFY changed FINAL)
    Q_PROPERTY(double savingProgress READ savingProgress NOTIFY changed FINAL)

public:
    static constexpr int kLocalOpenMs = 10000;
    static constexpr int kRemoteReadyMs = 6000;
    /// A save whose answer pauses longer than this fails.
    static constexpr int kSaveIdleLimitMs = 120000;

    explicit ExportPlayerPageState(QObject *parent = nullptr);
    ~ExportPlayerPageState() override;

    QString exportId() const { return m_exportId; }
    void setExportId(const QString &id);
    MpvController *controller() const { return m_player; }
    QString title() const;
    QString camera() const;
    QString videoPath() const;
    QString name() const;
    QString timeText() const;
    QString source() const { return m_source; }
    QString sourceLabel() const { return m_sourceLabel; }
    bool caching() const { return m_caching; }
    double cachingProgress() const { return m_cachingProgress; }
    bool saving() const { return m_saving; }
    double savingProgress() const { return m_savingProgress; }

    Q_INVOKABLE void loadAndPlay();
    Q_INVOKABLE void saveToLocal();

    /// The name the save dialog suggests.
    static QString suggestFileName(const QJsonObject &record, const QString &exportId);
    /// Local playback first: an https base whose self-signed certificate the user allowed.
    static bool preferLocalFirst(const FrigateServerConfig &config);

Q_SIGNALS:
    void exportIdChanged();
    void changed();

private:
    QCoro::Task<> runLoad(LoadTicket load);
    QCoro::Task<std::optional<QString>> tryCached(LoadTicket load, std::shared_ptr<FrigateApiClient> client);
    QCoro::Task<std::optional<QString>> tryRemote(LoadTicket load, std::shared_ptr<FrigateApiClient> client);
    QCoro::Task<std::optional<QString>> openLocal(QString file);
    QCoro::Task<> runSave();
    /// Playing from `source` (labelled `label`): the load has ended.
    void played(const QString &source, const QString &label);

    QString m_exportId;
    MpvController *m_player;
    CandidateWalk *m_walk;
    QJsonObject m_record;
    QString m_source;
    QString m_sourceLabel;
    bool m_caching = false;
    double m_cachingProgress = -1;
    bool m_saving = false;
    double m_savingProgress = -1;
};
