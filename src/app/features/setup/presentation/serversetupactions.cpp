// The page's network actions: login and enter, test, import.
#include "appservices.h"
#include "camerastate.h"
#include "frigateapiclient.h"
#include "serverconfignotifier.h"
#include "serversetuppagestate.h"
#include "timelimit.h"

#include <QPointer>

namespace
{

ApiError timedOut()
{
    // Shaped like a network receive time-out, so callers handle the page's own limit and a slow
    // server alike.
    return ApiError { ApiError::Kind::ReceiveTimeout, 0, QStringLiteral("Request timed out"), {} };
}

/// The task's result, or the time-out error when the page's `limit` passed first.
template<typename T>
QCoro::Task<ApiResult<T>> limited(QCoro::Task<ApiResult<T>> task, std::chrono::milliseconds limit)
{
    // An empty result means that the limit passed first; a failure of the task itself comes
    // through unchanged.
    auto result = co_await TimeLimit::run(std::move(task), TimeLimit::stretched(limit));
    co_return result ? std::move(*result) : ApiResult<T>(timedOut());
}

/// The login path's form of a failure: its text without a leading "Exception: ".
QString withoutExceptionPrefix(const QString &text)
{
    static const QString prefix = QStringLiteral("Exception: ");
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

// The jar decides who shares the session. The login hands in the application's jar, while the test
// and the import pass null and so leave the application's session alone.
std::shared_ptr<FrigateApiClient> ownClient(const FrigateServerConfig &config, std::shared_ptr<FrigateCookieJar> jar)
{
    auto client = FrigateApiClient::create(config, std::move(jar));
    // A request abandoned at the page's limit ends by the same limit instead of the longer default.
    const auto limit = TimeLimit::stretched(ServerSetupPageState::kLoginLimit);
    client->setTimeouts(limit, limit, limit);
    return client;
}

/// Logs in when the record has credentials, then reads the statistics, each within the limit.
QCoro::Task<ApiStatus> loginAndProbe(std::shared_ptr<FrigateApiClient> client)
{
    // The client is held by value in this coroutine, which keeps it alive across both waits. A
    // failed login ends here without asking for statistics. Each step has its own limit, so the
    // two together can take 16 seconds before any stretching.
    const auto login = co_await limited(client->loginIfPossible(), ServerSetupPageState::kLoginLimit);
    if (!login)
        co_return login.error();
    const auto stats = co_await limited(client->getStats(), ServerSetupPageState::kLoginLimit);
    if (!stats)
        co_return stats.error();
    co_return Done {};
}

} // namespace

// Checks the form, proves the settings against the server, and only then saves them and asks for
// the shell. A failed attempt therefore leaves the stored server as it was. After each wait the
// page may be gone, so its members and signals are used only while the scope is not cancelled.
QCoro::Task<> ServerSetupPageState::loginAndEnter(bool autoTriggered)
{
    // A second press, or the automatic login meeting a manual one, is ignored while a login runs.
    if (m_busy)
        co_return;
    setBusy(true);
    // Taken before the first wait, since afterwards this object may no longer exist to be asked.
    // The QPointer likewise turns null if the services are destroyed meanwhile.
    const auto scope = this->scope();
    QPointer<AppServices> services = this->services();

    // Shows the text and releases the busy state, so that the user can try again. It uses the
    // page, which is why calls after a wait are guarded by the scope.
    const auto fail = [&](const QString &text) {
        QString shown = withoutExceptionPrefix(text);
        if (autoTriggered)
            shown = QStringLiteral(
                        "Auto authentication failed. Please verify the server address, port, and account password.\n")
                + shown;
        Q_EMIT message(shown);
        setBusy(false);
    };

    if (HostInput::normalize(m_host).isEmpty()) {
        fail(t("noAddressLogin"));
        co_return;
    }
    if (m_authEnabled && m_username.trimmed().isEmpty()) {
        fail(t("noUsername"));
        co_return;
    }
    if (m_authEnabled && m_password.trimmed().isEmpty()) {
        fail(t("noPassword"));
        co_return;
    }
    if (!services) {
        fail(QStringLiteral("No application services"));
        co_return;
    }

    // Configuration, notifier and jar are put into locals now, so the steps after the wait do not
    // need the page for them.
    const FrigateServerConfig config = buildConfig();
    const auto notifier = services->serverConfigNotifier();
    const auto jar = services->frigateCookieJarProvider()->value().value_or(nullptr);
    // On the shared jar: the session this login gets is the one the application's client uses.
    const auto probe = co_await loginAndProbe(ownClient(config, jar));
    if (!probe) {
        if (!scope.cancelled())
            fail(FrigateApiClient::isCredentialsRefusal(probe.error()) ? t("credentialsRefused")
                                                                       : probe.error().toString());
        co_return;
    }

    // From here on the page may have closed: saving and invalidating still complete.
    if (!notifier) {
        if (!scope.cancelled())
            fail(QStringLiteral("No server configuration"));
        co_return;
    }
    const auto saved = co_await notifier->save(config);
    if (!saved) {
        if (!scope.cancelled())
            fail(saved.error().toString());
        co_return;
    }
    // The reload precedes the invalidation, so that what is rebuilt afterwards can find the record
    // just saved. The services are tested again because they may have gone during the waits.
    co_await notifier->reload();
    if (services)
        services->invalidateAfterSetupLogin();
    if (scope.cancelled())
        co_return;
    setBusy(false);
    if (notifier->passwordsForThisRunOnly())
        Q_EMIT message(t("noKeyring"));
    // Emitted last, because a receiver may replace the page; nothing after it touches this object.
    Q_EMIT enterShell();
}

// Tries the form as it stands and reports the outcome in a message, without saving anything.
QCoro::Task<> ServerSetupPageState::runTest()
{
    const auto scope = this->scope();
    const FrigateServerConfig config = buildConfig();
    // One usable base is enough; the test is refused when both are blank.
    if (config.httpBase.trimmed().isEmpty() && config.httpsBase.trimmed().isEmpty()) {
        Q_EMIT message(t("noAddressTest"));
        co_return;
    }
    const QString prefix = t("testFailed");
    const QString timeoutText = t("timedOut");
    const auto result = co_await loginAndProbe(ownClient(config, nullptr));
    if (scope.cancelled())
        co_return;
    // A refusal of the credentials is told apart before the time-out and the general error text,
    // so the user learns which field to correct.
    if (result)
        Q_EMIT message(t("testOk"));
    else if (FrigateApiClient::isCredentialsRefusal(result.error()))
        Q_EMIT message(prefix + t("credentialsRefused"));
    else
        Q_EMIT message(prefix + (result.error().isTimeout() ? timeoutText : result.error().toString()));
}

// Reads the server's configuration, and saves the form's server once at least one camera is found
// there.
QCoro::Task<> ServerSetupPageState::runImport()
{
    const auto scope = this->scope();
    const FrigateServerConfig config = buildConfig();
    QPointer<AppServices> services = this->services();
    const QString prefix = t("importFailed");
    const QString timeoutText = t("timedOut");
    const QString noCameras = QStringLiteral("Exception: ") + t("noCameras");

    auto client = ownClient(config, nullptr);
    const auto answer = co_await limited(client->getConfig(), kImportLimit);
    if (scope.cancelled())
        co_return;
    if (!answer) {
        Q_EMIT message(prefix + (answer.error().isTimeout() ? timeoutText : answer.error().toString()));
        co_return;
    }
    // A missing key gives an undefined value, which is not an object, so it ends in the same
    // message as an empty camera list.
    const QJsonValue cameras = answer->value(QStringLiteral("cameras"));
    if (!cameras.isObject() || cameras.toObject().isEmpty()) {
        Q_EMIT message(prefix + noCameras);
        co_return;
    }
    const auto notifier = services ? services->serverConfigNotifier() : nullptr;
    if (!notifier)
        co_return;
    // Reached with a non-empty camera list, so an address that answers without cameras does not
    // replace the stored server.
    const auto saved = co_await notifier->save(config);
    if (scope.cancelled())
        co_return;
    if (!saved) {
        Q_EMIT message(prefix + saved.error().toString());
        co_return;
    }
    // The camera list was read for the earlier server and has to be fetched anew.
    if (services)
        CameraState::of(services)->camerasProvider()->invalidate();
    // The count is the number of keys: {"front":{},"yard":{}} reports 2.
    Q_EMIT message(t("importOk").arg(cameras.toObject().size()));
}
