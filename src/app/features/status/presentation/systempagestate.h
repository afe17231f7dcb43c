#pragma once

#include "pagestate.h"
#include "statuscardmodel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// Backs SystemPage, the server status: loads the statistics, version and recording storage,
/// reloads them silently every 5 s while the page is neither covered nor hidden, keeps the CPU
/// and memory series of the trend chart, and turns the objects into the three tabs' texts and
/// cards. Once statistics were shown, a failed load changes nothing. UI thread only.
class SystemPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Body body READ body NOTIFY loadStateChanged FINAL)
    /// "Not updated since …" while the shown figures are older than a failed load; "" otherwise.
    Q_PROPERTY(QString staleText READ staleText NOTIFY loadStateChanged FINAL)

    // Widths.
    Q_PROPERTY(bool isTablet READ isTablet NOTIFY windowWidthChanged FINAL)
    Q_PROPERTY(int cardGap READ cardGap NOTIFY windowWidthChanged FINAL)
    Q_PROPERTY(int padLeft READ padLeft NOTIFY windowWidthChanged FINAL)
    Q_PROPERTY(int padTop READ padTop NOTIFY windowWidthChanged FINAL)
    Q_PROPERTY(int padBottom READ padBottom NOTIFY windowWidthChanged FINAL)
    Q_PROPERTY(int chartHeight READ chartHeight NOTIFY windowWidthChanged FINAL)
    /// The gap between the General tab's cards, both ways.
    Q_PROPERTY(int gridGap READ gridGap CONSTANT FINAL)

    // General.
    Q_PROPERTY(QString versionText READ versionText NOTIFY dataChanged FINAL)
    Q_PROPERTY(QString uptimeText READ uptimeText NOTIFY dataChanged FINAL)
    Q_PROPERTY(bool hasTrend READ hasTrend NOTIFY seriesChanged FINAL)
    Q_PROPERTY(QString trendLatest READ trendLatest NOTIFY seriesChanged FINAL)
    Q_PROPERTY(int cpuPointCount READ cpuPointCount NOTIFY seriesChanged FINAL)
    Q_PROPERTY(int memPointCount READ memPointCount NOTIFY seriesChanged FINAL)
    Q_PROPERTY(bool hasSystem READ hasSystem NOTIFY dataChanged FINAL)
    Q_PROPERTY(QString systemCpuText READ systemCpuText NOTIFY dataChanged FINAL)
    Q_PROPERTY(QString systemMemText READ systemMemText NOTIFY dataChanged FINAL)
    Q_PROPERTY(StatusCardModel *temperatures READ temperatures CONSTANT FINAL)
    Q_PROPERTY(StatusCardModel *detectors READ detectors CONSTANT FINAL)
    Q_PROPERTY(StatusCardModel *gpus READ gpus CONSTANT FINAL)
    Q_PROPERTY(StatusCardModel *processes READ processes CONSTANT FINAL)
    // Storage.
    Q_PROPERTY(StatusCardModel *mounts READ mounts CONSTANT FINAL)
    Q_PROPERTY(StatusCardModel *cameraStorage READ cameraStorage CONSTANT FINAL)
    // Cameras.
    Q_PROPERTY(QString framesTotal READ framesTotal NOTIFY dataChanged FINAL)
    Q_PROPERTY(QString detectionsTotal READ detectionsTotal NOTIFY dataChanged FINAL)
    Q_PROPERTY(StatusCardModel *cameras READ cameras CONSTANT FINAL)

public:
    enum Body { Loading, Failed, Ready };
    Q_ENUM(Body)

    struct Point {
        qint64 timeMs;
        double value;
    };
    static constexpr int kMaxPoints = 60;
    static constexpr int kRefreshMs = 5000;
    /// Tests shorten the reload period; pages made afterwards use it.
    static void setRefreshIntervalForTests(int ms);

    explicit SystemPageState(QObject *parent = nullptr);
    ~SystemPageState() override;

    Body body() const;
    QString staleText() const;
    /// True from a load's start until its answers are in (the timer skips its tick meanwhile).
    bool loadRunning() const { return m_running; }
    bool timerRunning() const { return m_timer.isActive(); }
    /// Stops the reloads for good (tests hold the figures still for a picture).
    void stopReloads() { m_timer.stop(); }

    bool isTablet() const { return windowWidth() >= 768; }
    int cardGap() const { return isTablet() ? 16 : 10; }
    int padLeft() const { return windowWidth() >= 1024 ? 20 : windowWidth() >= 768 ? 16 : 14; }
    int padTop() const { return windowWidth() >= 1024 ? 18 : windowWidth() >= 768 ? 16 : 14; }
    int padBottom() const { return windowWidth() >= 1024 ? 28 : windowWidth() >= 768 ? 26 : 24; }
    int chartHeight() const { return isTablet() ? 220 : 160; }
    int gridGap() const { return 10; }
    /// Cards per line of a General tab grid in `available` width.
    Q_INVOKABLE int gridColumns(qreal available) const { return available >= 520 ? 2 : 1; }
    /// Cards per line of a Storage or Cameras wrap with cards at least `minWidth` wide.
    Q_INVOKABLE int wrapColumns(qreal available, qreal minWidth) const;

    QString versionText() const;
    QString uptimeText() const;
    bool hasTrend() const { return !m_cpu.isEmpty() || !m_mem.isEmpty(); }
    QString trendLatest() const;
    int cpuPointCount() const { return static_cast<int>(m_cpu.size()); }
    int memPointCount() const { return static_cast<int>(m_mem.size()); }
    const QList<Point> &cpuSeries() const { return m_cpu; }
    /// Adds a load's sample at `timeMs`: each present value to its series, the oldest beyond 60 dropped.
    void addSample(qint64 timeMs, std::optional<double> cpu, std::optional<double> mem);
    const QList<Point> &memSeries() const { return m_mem; }
    bool hasSystem() const;
    QString systemCpuText() const;
    QString systemMemText() const;
    StatusCardModel *temperatures() const { return m_temperatures; }
    StatusCardModel *detectors() const { return m_detectors; }
    StatusCardModel *gpus() const { return m_gpus; }
    StatusCardModel *processes() const { return m_processes; }
    StatusCardModel *mounts() const { return m_mounts; }
    StatusCardModel *cameraStorage() const { return m_cameraStorage; }
    QString framesTotal() const;
    QString detectionsTotal() const;
    StatusCardModel *cameras() const { return m_cameras; }

    /// The Refresh action: a visible load (none while one runs; it shows the indicator instead).
    Q_INVOKABLE void refresh();
    /// One tick of the timer: a silent load, unless covered or a load still runs.
    Q_INVOKABLE void tick();

Q_SIGNALS:
    void loadStateChanged();
    void dataChanged();
    void seriesChanged();
    /// A load was started (tests count them).
    void loadStarted();
    /// A load ended, applied or failed (tests wait for it).
    void loadFinished();

protected:
    void pageReady() override;

private:
    QCoro::Task<> load(bool silent);
    void rebuild();
    void scheduleTimer();
    void onCovered();
    void onApplicationState(Qt::ApplicationState state);
    void setLoadState(bool loading, const QString &error);

    bool m_started = false;
    bool m_hidden = false;
    QTimer m_timer;

    std::optional<QJsonObject> m_stats;
    QJsonObject m_version;
    QJsonObject m_storage;
    QString m_error;
    bool m_running = false;
    bool m_stale = false;
    QDateTime m_shownAt; // when the shown figures arrived
    QList<Point> m_cpu;
    QList<Point> m_mem;

    StatusCardModel *m_temperatures;
    StatusCardModel *m_detectors;
    StatusCardModel *m_gpus;
    StatusCardModel *m_processes;
    StatusCardModel *m_mounts;
    StatusCardModel *m_cameraStorage;
    StatusCardModel *m_cameras;
};
