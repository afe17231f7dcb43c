/*
 * Runs the model manager page: it shows the stored model record and sends downloads, imports,
 * deletion and setting changes to the image description service. Each action is wrapped as a task
 * returning an optional error, where no value means success, and handed to runBusy, which lets one
 * run at a time. On success runBusy reloads the record, so the page shows what the service stored
 * and not what was asked for. Action results are applied only while the page's life ticket is
 * current.
 */
#include "localaimodelmanagerpagestate.h"

#include "appservices.h"
#include "localaiimagedescriptionservice.h"

LocalAiModelManagerPageState::LocalAiModelManagerPageState(QObject *parent)
    : PageState(parent)
{
    // The page starts as loading and stays so until reload has read the record.
    setLoading(true);
}

void LocalAiModelManagerPageState::pageReady()
{
    reload();
}

// Without services it leaves both the record and the loading state as they are. It also runs
// inside runBusy, while the busy flag is still set.
void LocalAiModelManagerPageState::reload()
{
    if (!services())
        return;
    m_info = LocalAiImageDescriptionService::of(services())->loadModelInfo();
    setLoading(false);
    Q_EMIT changed();
}

// The input is square, so the one stored number serves for both sides: 224 gives "224 x 224".
// Empty when no model is recorded.
QString LocalAiModelManagerPageState::infoSizeText() const
{
    if (!m_info)
        return {};
    const QString size = QString::number(m_info->inputSize);
    return size + QStringLiteral(" x ") + size;
}

bool LocalAiModelManagerPageState::plainHttp() const
{
    return LocalAiImageDescriptionService::isPlainHttp(m_url)
        || LocalAiImageDescriptionService::isPlainHttp(m_labelsUrl);
}

// Spaces around the number are accepted, so " 320 " gives 320. Empty text, "12.5" or a number too
// large for int gives the default. The range is not checked here.
int LocalAiModelManagerPageState::inputSize() const
{
    bool ok = false;
    const int size = m_inputSizeText.trimmed().toInt(&ok, 10);
    return ok ? size : LocalAiModelInfo::kDefaultInputSize;
}

// The parameters are taken by value because the coroutine outlives the call that started it. This
// matters most for action: a lambda coroutine reads its captures from the closure object, so the
// closure has to stay alive until the task ends.
QCoro::Task<> LocalAiModelManagerPageState::runBusy(Action action, QString success)
{
    // No suspension lies between this test and setting m_busy, so a second action started during
    // the wait is dropped here, without a message.
    if (m_busy || !services())
        co_return;
    const auto life = lifeTicket();
    m_busy = true;
    // Clears the fraction before the action starts, so the bar stays hidden until a total is
    // known.
    m_progress = -1;
    Q_EMIT changed();
    const std::optional<ApiError> failure = co_await action();
    if (!life.current())
        co_return; // the page has gone: its results change nothing and show nothing
    // On failure the record is not read again, so the page keeps showing the previous one.
    if (failure) {
        showMessage(LocalAiImageDescriptionService::displayText(*failure));
    } else {
        // An empty text means the change is visible on the page itself and needs no message.
        if (!success.isEmpty())
            showMessage(success);
        reload();
    }
    m_busy = false;
    m_progress = -1;
    Q_EMIT changed();
}

void LocalAiModelManagerPageState::download()
{
    const auto life = lifeTicket();
    // A blank labels field means that no labels file is wanted, which the service is told with an
    // empty optional.
    const std::optional<QString> labels =
        m_labelsUrl.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(m_labelsUrl.trimmed());
    // The fields are copied now, so edits made during the download do not affect it.
    const int size = inputSize();
    const QString url = m_url;
    const QString name = m_name;
    auto *service = LocalAiImageDescriptionService::of(services());
    // May be called after the page has gone, so the ticket is tested before any member is touched.
    // An unknown total leaves the progress as it was and also avoids a division by zero.
    LocalAiImageDescriptionService::Progress progress = [this, life](qint64 received, qint64 total) {
        if (!life.current() || total <= 0)
            return;
        // 500 of 2000 bytes gives 0.25. The clamp keeps the documented range even if more arrives
        // than was announced.
        m_progress = std::clamp(static_cast<qreal>(received) / static_cast<qreal>(total), 0.0, 1.0);
        Q_EMIT changed();
    };
    // Named locals: GCC 12 destroys a lambda converted to std::function as a coroutine argument twice.
    Action action = [service, size, labels, url, name, progress]() -> QCoro::Task<std::optional<ApiError>> {
        const auto result = co_await service->downloadModel(size, labels, url, name, progress);
        if (result)
            co_return std::nullopt;
        // The success value is not needed, as reload reads the record afresh; just the error is
        // passed on.
        co_return result.error();
    };
    const QString success = textFor(QStringLiteral("localai.downloaded"));
    runBusy(std::move(action), success);
}

void LocalAiModelManagerPageState::importModel()
{
    auto *service = LocalAiImageDescriptionService::of(services());
    const int size = inputSize();
    const QString name = m_name;
    // Named locals: GCC 12 destroys a lambda converted to std::function as a coroutine argument twice.
    Action action = [service, size, name]() -> QCoro::Task<std::optional<ApiError>> {
        const auto result = co_await service->importModel(size, name);
        if (result)
            co_return std::nullopt;
        co_return result.error();
    };
    const QString success = textFor(QStringLiteral("localai.modelImported"));
    runBusy(std::move(action), success);
}

void LocalAiModelManagerPageState::importLabels()
{
    auto *service = LocalAiImageDescriptionService::of(services());
    // Named locals: GCC 12 destroys a lambda converted to std::function as a coroutine argument twice.
    Action action = [service]() -> QCoro::Task<std::optional<ApiError>> {
        const auto result = co_await service->importLabels();
        if (result)
            co_return std::nullopt;
        co_return result.error();
    };
    const QString success = textFor(QStringLiteral("localai.labelsImported"));
    runBusy(std::move(action), success);
}

// Changes nothing itself: the page asks the question and calls deleteModel once it is confirmed.
// Ignored while an action runs or when there is no model to delete.
void LocalAiModelManagerPageState::requestDelete()
{
    if (!m_busy && m_info)
        Q_EMIT confirmDelete(textFor(QStringLiteral("localai.deleteQuestion")));
}

void LocalAiModelManagerPageState::deleteModel()
{
    auto *service = LocalAiImageDescriptionService::of(services());
    // Named locals: GCC 12 destroys a lambda converted to std::function as a coroutine argument twice.
    Action action = [service]() -> QCoro::Task<std::optional<ApiError>> {
        // A direct call without a wait; the co_return statements still make the lambda a task, so
        // it fits Action like the others.
        const auto result = service->deleteModel();
        if (result)
            co_return std::nullopt;
        co_return result.error();
    };
    const QString success = textFor(QStringLiteral("localai.deleted"));
    runBusy(std::move(action), success);
}

// Goes through runBusy although it has nothing to wait for: that keeps it from running during a
// download or import, and the reload afterwards updates templateMode.
void LocalAiModelManagerPageState::chooseMode(const QString &mode)
{
    auto *service = LocalAiImageDescriptionService::of(services());
    // Named locals: GCC 12 destroys a lambda converted to std::function as a coroutine argument twice.
    Action action = [service, mode]() -> QCoro::Task<std::optional<ApiError>> {
        service->setMode(mode);
        co_return std::nullopt;
    };
    // Left empty, so runBusy shows no message.
    const QString success;
    runBusy(std::move(action), success);
}

// Works like chooseMode: the switch follows the record that is read back, not the value passed in.
void LocalAiModelManagerPageState::toggle(bool enabled)
{
    auto *service = LocalAiImageDescriptionService::of(services());
    // Named locals: GCC 12 destroys a lambda converted to std::function as a coroutine argument twice.
    Action action = [service, enabled]() -> QCoro::Task<std::optional<ApiError>> {
        service->setEnabled(enabled);
        co_return std::nullopt;
    };
    const QString success;
    runBusy(std::move(action), success);
}
