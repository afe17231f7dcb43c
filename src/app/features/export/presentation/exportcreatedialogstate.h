#pragma once

#include "pagestate.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

/// Backs ExportCreateDialog: the range (the playback range, the last hours counted when the user
/// confirms, or a custom pick), the export's name, speed and source, and the export request with
/// its outcome as a message. "Now" is the services' clock.
class ExportCreateDialogState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString cameraName READ cameraName WRITE setCameraName NOTIFY cameraNameChanged FINAL)
    /// The playback range in seconds since the epoch.
    Q_PROPERTY(double startTime READ startTime WRITE setStartTime NOTIFY changed FINAL)
    Q_PROPERTY(double endTime READ endTime WRITE setEndTime NOTIFY changed FINAL)
    Q_PROPERTY(RangeMode rangeMode READ rangeMode WRITE setRangeMode NOTIFY changed FINAL)
    Q_PROPERTY(SourceMode sourceMode READ sourceMode WRITE setSourceMode NOTIFY changed FINAL)
    Q_PROPERTY(QString playback READ playback WRITE setPlayback NOTIFY changed FINAL)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed FINAL)
    Q_PROPERTY(double customStart READ customStart NOTIFY changed FINAL)
    Q_PROPERTY(double customEnd READ customEnd NOTIFY changed FINAL)
    /// "MM-dd HH:mm:ss  →  MM-dd HH:mm:ss" of the range as it stands now.
    Q_PROPERTY(QString summary READ summary NOTIFY changed FINAL)
    Q_PROPERTY(bool exporting READ exporting NOTIFY changed FINAL)

public:
    enum RangeMode { CurrentPlayback, Last1h, Last4h, Last8h, Last12h, Last24h, Custom };
    Q_ENUM(RangeMode)
    enum SourceMode { Auto, Recordings, Preview };
    Q_ENUM(SourceMode)

    explicit ExportCreateDialogState(QObject *parent = nullptr);
    ~ExportCreateDialogState() override;

    QString cameraName() const { return m_camera; }
    void setCameraName(const QString &camera);
    double startTime() const { return double(m_start); }
    void setStartTime(double t);
    double endTime() const { return double(m_end); }
    void setEndTime(double t);
    RangeMode rangeMode() const { return m_mode; }
    void setRangeMode(RangeMode mode);
    SourceMode sourceMode() const { return m_source; }
    void setSourceMode(SourceMode mode);
    QString playback() const { return m_playback; }
    void setPlayback(const QString &playback);
    QString name() const { return m_name; }
    void setName(const QString &name);
    double customStart() const { return double(m_customStart); }
    double customEnd() const { return double(m_customEnd); }
    QString summary() const;
    bool exporting() const { return m_exporting; }

    /// A new opening: every choice back to its start, the name "<camera>_yyyyMMdd_HHmmss".
    Q_INVOKABLE void reset();
    /// A custom pick in seconds; refused (with a message) unless the end is after the start.
    Q_INVOKABLE bool applyCustom(double start, double end);
    /// "yyyy-MM-dd" of a local day given in seconds since the epoch.
    Q_INVOKABLE QString dayText(double seconds) const;
    Q_INVOKABLE int hourOf(double seconds) const;
    Q_INVOKABLE int minuteOf(double seconds) const;
    /// A custom pick of two days (local midnight, in seconds) and a time on each.
    Q_INVOKABLE bool
    applyPick(double startDay, int startHour, int startMinute, double endDay, int endHour, int endMinute);
    /// The user pressed "Export": the range is computed now, the source resolved, the request sent.
    Q_INVOKABLE void confirm();

    struct Range {
        qint64 start;
        qint64 end;
    };
    Range computeRange() const;

Q_SIGNALS:
    void cameraNameChanged();
    void changed();
    void finished();

private:
    QCoro::Task<> runExport(Range range, QString name, QString playback, SourceMode mode);
    QDateTime now() const;

    QString m_camera;
    qint64 m_start = 0;
    qint64 m_end = 0;
    RangeMode m_mode = CurrentPlayback;
    SourceMode m_source = Auto;
    QString m_playback = QStringLiteral("realtime");
    QString m_name;
    qint64 m_customStart = 0;
    qint64 m_customEnd = 0;
    bool m_exporting = false;
};
