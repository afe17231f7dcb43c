/*
 * Loads the tail of three service logs together and shows them in one list model apiece; the
 * entries of `kServices`, `m_models` and `m_data` at one index belong to the same service. The
 * first settings screen handed in supplies the configuration, which starts the first load. A load
 * logs in, fetches the bodies, parses them on a worker thread and then replaces the data of all
 * three services at once. Ticket checks after the waits make a load overtaken by a newer one drop
 * its results. Copy and save work on the parsed lines of the current tab.
 */
#include "logspagestate.h"

#include "appservices.h"
#include "downloadservice.h"
#include "frigateapiclient.h"
#include "settingspagestate.h"

#include <QClipboard>
#include <QCoroFuture>
#include <QGuiApplication>
#include <QtConcurrent>

#include <algorithm>
#include <climits>

int LogLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant LogLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const QString &line = m_lines.at(index.row());
    if (role == LineRole)
        return line;
    // The kind is worked out from the text at each request, not stored beside the line.
    if (role == KindRole)
        return static_cast<int>(LogRules::kindOf(line));
    return {};
}

QHash<int, QByteArray> LogLinesModel::roleNames() const
{
    return { { LineRole, "line" }, { KindRole, "kind" } };
}

void LogLinesModel::setLines(const QStringList &lines)
{
    // The same line twice is matched in order, so a tail that moved on keeps its rows.
    updateKeyed(m_lines, lines, [](const QString &line) {
        return line;
    });
}

LogsPageState::LogsPageState(QObject *parent)
    : PageState(parent)
{
    // The models are made once and kept, because the properties that expose them are CONSTANT;
    // later loads change just their lines.
    for (auto &model : m_models)
        model = new LogLinesModel(this);
    setLoading(true);
}

void LogsPageState::setSettings(SettingsPageState *settings)
{
    if (m_settings == settings)
        return;
    m_settings = settings;
    Q_EMIT settingsChanged();
    // A configuration already taken stays, so a different settings screen set later starts no
    // load.
    if (settings && !m_config)
        openWith(settings->currentConfig());
}

void LogsPageState::openWith(const FrigateServerConfig &config)
{
    m_config = config;
    load(false);
}

void LogsPageState::setSelectable(bool selectable)
{
    if (m_selectable == selectable)
        return;
    m_selectable = selectable;
    Q_EMIT selectableChanged();
}

void LogsPageState::setCurrentTab(int tab)
{
    // The range check matters beyond the tab bar: copying and saving index `m_data` and
    // `kServices` with this value.
    if (m_currentTab == tab || tab < 0 || tab >= int(kServices.size()))
        return;
    m_currentTab = tab;
    Q_EMIT currentTabChanged();
}

QList<int> LogsPageState::totals() const
{
    QList<int> out;
    // A reported total is squeezed into an int: 3000000000 becomes 2147483647, while a missing
    // total becomes -1, distinct from an empty log's 0.
    for (const LogData &d : m_data)
        out.append(d.totalLines ? static_cast<int>(std::clamp<qint64>(*d.totalLines, 0, INT_MAX)) : -1);
    return out;
}

void LogsPageState::setTail(int size)
{
    if (size != 200 && size != 500 && size != 1000)
        return;
    // Choosing the size already set emits no change but still reloads.
    if (m_tail != size) {
        m_tail = size;
        Q_EMIT tailSizeChanged();
    }
    load(true);
}

void LogsPageState::load(bool silent)
{
    runLoad(silent);
}

QCoro::Task<> LogsPageState::runLoad(bool silent)
{
    if (!m_config)
        co_return;
    const LoadTicket ticket = beginLoad();
    if (!silent) {
        setLoading(true);
        setErrorText({});
    }
    // Copied before the first wait, so the worker thread parses with this load's value and does
    // not touch the member.
    const int tail = m_tail;
    // A client of its own: the page's session is not the application's.
    const auto client = FrigateApiClient::create(*m_config);
    const ApiStatus login = co_await client->loginIfPossible();
    if (!ticket.current())
        co_return;
    QString failure;
    std::array<QByteArray, 3> bodies;
    if (!login.ok()) {
        failure = login.error().message;
    } else {
        // All three requests are created before the first is awaited, so they need not run one
        // after another.
        auto frigateTask = client->getLogBody(QLatin1String(kServices[0]), scope());
        auto nginxTask = client->getLogBody(QLatin1String(kServices[1]), scope());
        auto go2rtcTask = client->getLogBody(QLatin1String(kServices[2]), scope());
        const auto frigate = co_await frigateTask;
        const auto nginx = co_await nginxTask;
        const auto go2rtc = co_await go2rtcTask;
        if (!ticket.current())
            co_return;
        // One failed log fails the whole load; with several failures the message shown is the
        // first in `kServices` order.
        for (const auto *result : { &frigate, &nginx, &go2rtc }) {
            if (!result->ok()) {
                failure = result->error().message;
                break;
            }
        }
        if (failure.isEmpty())
            bodies = { frigate.value(), nginx.value(), go2rtc.value() };
    }
    // The lines and totals of the last good load stay in place beneath the error.
    if (!failure.isEmpty()) {
        setErrorText(failure);
        setLoading(false);
        co_return;
    }
    // A log of tens of megabytes is cut to its tail off the UI thread.
    QFuture<std::array<LogData, 3>> parsed = QtConcurrent::run([bodies = std::move(bodies), tail] {
        std::array<LogData, 3> out;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = LogRules::parseBody(bodies[i], tail);
        return out;
    });
    const std::array<LogData, 3> data = co_await parsed;
    if (!ticket.current())
        co_return;
    m_data = data;
    for (size_t i = 0; i < m_models.size(); ++i)
        m_models[i]->setLines(m_data[i].lines);
    setErrorText({});
    Q_EMIT loadChanged();
    setLoading(false);
    Q_EMIT loaded();
}

QString LogsPageState::currentText() const
{
    return m_data.at(static_cast<size_t>(m_currentTab)).lines.join(QLatin1Char('\n'));
}

void LogsPageState::copyCurrent()
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(currentText());
    Q_EMIT copied();
}

void LogsPageState::saveCurrent()
{
    runSave(LogRules::savedFileName(QLatin1String(kServices[static_cast<size_t>(m_currentTab)]),
                QDateTime::currentDateTime()),
        currentText().toUtf8());
}

QCoro::Task<> LogsPageState::runSave(QString name, QByteArray bytes)
{
    // Saving has a ticket for the object's life instead of a load ticket, so a reload while the
    // dialog is open does not silence the result.
    const LoadTicket life = lifeTicket();
    // Asked where, as every save of the program is; a dismissed dialog saves nothing.
    const auto saved = co_await DownloadService::saveBytes(std::move(bytes), std::move(name));
    if (!life.current())
        co_return;
    if (!saved)
        Q_EMIT this->saved({}, saved.error().toString());
    else if (saved->has_value())
        Q_EMIT this->saved(**saved, {});
}
