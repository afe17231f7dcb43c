/*
 * Turns the choices of the dialog into one export request. The setters store a choice and announce
 * it, computeRange() resolves the range mode to seconds since the epoch, and confirm() passes that
 * range with copies of the other choices to runExport(), so later edits do not alter a request
 * under way. The camera and the playback range have to be set before reset(), which derives the
 * name and the custom range from them. In runExport() the life ticket is tested after each await
 * before a member is touched.
 */
#include "exportcreatedialogstate.h"

#include "frigateapiclient.h"

#include <QJsonArray>

ExportCreateDialogState::ExportCreateDialogState(QObject *parent)
    : PageState(parent)
{
}

ExportCreateDialogState::~ExportCreateDialogState() = default;

QDateTime ExportCreateDialogState::now() const
{
    return services() ? services()->now() : QDateTime::currentDateTime();
}

void ExportCreateDialogState::setCameraName(const QString &camera)
{
    if (m_camera == camera)
        return;
    m_camera = camera;
    Q_EMIT cameraNameChanged();
}

void ExportCreateDialogState::setStartTime(double t)
{
    // Fractions are cut, not rounded: 100.9 is stored as 100.
    m_start = qint64(t);
    Q_EMIT changed();
}

void ExportCreateDialogState::setEndTime(double t)
{
    m_end = qint64(t);
    Q_EMIT changed();
}

void ExportCreateDialogState::setRangeMode(RangeMode mode)
{
    m_mode = mode;
    Q_EMIT changed();
}

void ExportCreateDialogState::setSourceMode(SourceMode mode)
{
    m_source = mode;
    Q_EMIT changed();
}

void ExportCreateDialogState::setPlayback(const QString &playback)
{
    // An empty choice falls back to "realtime", so the request never carries an empty playback
    // value.
    m_playback = playback.isEmpty() ? QStringLiteral("realtime") : playback;
    Q_EMIT changed();
}

void ExportCreateDialogState::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT changed();
}

void ExportCreateDialogState::reset()
{
    m_mode = CurrentPlayback;
    m_source = Auto;
    m_playback = QStringLiteral("realtime");
    // A custom pick starts out from the playback range as it is at this moment; later changes to
    // that range do not reach it.
    m_customStart = m_start;
    m_customEnd = m_end;
    m_name = m_camera + QLatin1Char('_') + now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    Q_EMIT changed();
}

int ExportCreateDialogState::hourOf(double seconds) const
{
    return QDateTime::fromSecsSinceEpoch(qint64(seconds)).time().hour();
}

int ExportCreateDialogState::minuteOf(double seconds) const
{
    return QDateTime::fromSecsSinceEpoch(qint64(seconds)).time().minute();
}

bool ExportCreateDialogState::applyPick(double startDay,
    int startHour,
    int startMinute,
    double endDay,
    int endHour,
    int endMinute)
{
    // The day values supply only their dates, and the times are set as local clock times. Adding
    // hours times 3600 to midnight would be an hour off on a day when the clocks change.
    const QDateTime start(QDateTime::fromSecsSinceEpoch(qint64(startDay)).date(), QTime(startHour, startMinute));
    const QDateTime end(QDateTime::fromSecsSinceEpoch(qint64(endDay)).date(), QTime(endHour, endMinute));
    return applyCustom(double(start.toSecsSinceEpoch()), double(end.toSecsSinceEpoch()));
}

QString ExportCreateDialogState::dayText(double seconds) const
{
    return QDateTime::fromSecsSinceEpoch(qint64(seconds)).toString(QStringLiteral("yyyy-MM-dd"));
}

bool ExportCreateDialogState::applyCustom(double startSeconds, double endSeconds)
{
    const auto start = qint64(startSeconds);
    const auto end = qint64(endSeconds);
    // Equal ends are refused too. Nothing has been stored yet, so the earlier mode and custom
    // range stay in force.
    if (end <= start) {
        showMessage(textFor("exports.invalidRange"));
        return false;
    }
    m_customStart = start;
    m_customEnd = end;
    // Switching the mode here makes the pick take effect without a separate setRangeMode().
    m_mode = Custom;
    Q_EMIT changed();
    return true;
}

ExportCreateDialogState::Range ExportCreateDialogState::computeRange() const
{
    // The clock is read once, so both ends belong to the same moment. With t at 100000, Last1h
    // gives 96400 to 100000.
    const qint64 t = now().toMSecsSinceEpoch() / 1000;
    switch (m_mode) {
    case CurrentPlayback:
        return { m_start, m_end };
    case Last1h:
        return { t - 3600, t };
    case Last4h:
        return { t - 14400, t };
    case Last8h:
        return { t - 28800, t };
    case Last12h:
        return { t - 43200, t };
    case Last24h:
        return { t - 86400, t };
    case Custom:
        return { m_customStart, m_customEnd };
    }
    // Reached only when the mode holds a value that is none of the enumerators; it is treated as
    // the playback range.
    return { m_start, m_end };
}

QString ExportCreateDialogState::summary() const
{
    const Range r = computeRange();
    const QString format = QStringLiteral("MM-dd HH:mm:ss");
    return QDateTime::fromSecsSinceEpoch(r.start).toString(format) + QStringLiteral("  \u2192  ")
        + QDateTime::fromSecsSinceEpoch(r.end).toString(format);
}

void ExportCreateDialogState::confirm()
{
    if (m_exporting)
        return;
    runExport(computeRange(), m_name.trimmed(), m_playback, m_source);
}

QCoro::Task<> ExportCreateDialogState::runExport(Range range, QString name, QString playback, SourceMode mode)
{
    const auto life = lifeTicket();
    // The texts are fetched before the first await, so one run speaks one language even if the
    // language changes meanwhile.
    const QString failedPrefix = textFor("exports.failed");
    const QString endAfterStart = textFor("exports.endAfterStart");
    const QString hint = textFor("exports.noRecordingsHint");
    const QString started = textFor("exports.started");
    // applyCustom() checks custom picks only. This also stops a playback range that was never set,
    // where both ends are 0.
    if (range.start >= range.end) {
        showMessage(endAfterStart);
        co_return;
    }
    const auto client = apiClient();
    if (!client) {
        showMessage(failedPrefix + noServerText());
        co_return;
    }
    const QString camera = m_camera;
    // Auto starts as recordings and turns to preview when the query below fails or finds nothing
    // in the range.
    QString source = mode == Preview ? QStringLiteral("preview") : QStringLiteral("recordings");
    if (mode == Auto) {
        const auto recordings = co_await call(&FrigateApiClient::getRecordings, camera, range.start, range.end);
        if (!life.current())
            co_return;
        if (!recordings || recordings->isEmpty())
            source = QStringLiteral("preview");
    }
    m_exporting = true;
    Q_EMIT changed();
    co_await client->ensureLoggedIn();
    if (!life.current())
        co_return;
    // Kept out of the awaited expression: GCC 12 destroys a conditional's temporary there twice.
    std::optional<QString> sentName;
    // A blank name is sent as no name at all, not as an empty one.
    if (!name.isEmpty())
        sentName = name;
    const auto answer = co_await call(&FrigateApiClient::startRecordingExport,
        camera,
        range.start,
        range.end,
        sentName,
        playback,
        source);
    if (!life.current())
        co_return;
    if (answer) {
        // Going through a variant keeps numbers: toString() on a JSON number gives an empty text,
        // while this turns an id of 42 into "42".
        const QString msg = answer->value(QStringLiteral("message")).toVariant().toString().trimmed();
        QString id = answer->value(QStringLiteral("export_id")).toVariant().toString().trimmed();
        if (id.isEmpty())
            id = answer->value(QStringLiteral("id")).toVariant().toString().trimmed();
        // With no message and an id of 42 the user reads the "started" text followed by " (id:
        // 42)".
        QString shown = msg.isEmpty() ? started : msg;
        if (!id.isEmpty())
            shown += QStringLiteral(" (id: ") + id + QLatin1Char(')');
        showMessage(shown);
    } else {
        const QString failure = answer.error().toString();
        // The server's wording is compared in lower case. A complaint about the order of the ends
        // gets the same message as the check made before sending.
        const QString lower = failure.toLower();
        if (lower.contains(QLatin1String("no recordings found for time range")))
            showMessage(failedPrefix + failure + hint);
        else if (lower.contains(QLatin1String("endepoch must be greater than startepoch"))
            || lower.contains(QLatin1String("end must be greater than start")))
            showMessage(endAfterStart);
        else
            showMessage(failedPrefix + failure);
    }
    // Both outcomes come through here, so finished() follows a failed request as well. The early
    // returns for a bad range or no server do not emit it.
    m_exporting = false;
    Q_EMIT changed();
    Q_EMIT finished();
}
