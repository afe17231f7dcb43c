#include "appentry.h"

#include "appservices.h"
#include "appstyle.h"
#include "camerastate.h"
#include "downloadservice.h"
#include "exportcaches.h"
#include "fcmservice.h"
#include "localnotifications.h"
#include "notificationsstate.h"
#include "permissionhelper.h"
#include "platformservices.h"
#include "savefiledialogpresenter.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QUrl>

namespace
{

// Each step is awaited before the next; none of them fails, so the root view always runs.
QCoro::Task<> startUp(QPointer<QQmlApplicationEngine> engine, QPointer<AppServices> services)
{
    // The media library needs only the C numeric locale, which the host sets before calling us.
    co_await LocalNotifications::init();
    co_await PermissionHelper::requestStartupPermissions();
    co_await LocalNotifications::requestPermission();
    // Push starts whatever the notification mode; where it cannot, it says so itself and we go on.
    if (services)
        co_await NotificationsState::of(services)->push()->startIfPossible();
    if (!engine)
        co_return;
    // TODO(#2): switch to loadFromModule once the toolchain reaches Qt 6.5.
    engine->load(QUrl(QStringLiteral("qrc:/qt/qml/App/Main.qml")));
}

} // namespace

namespace
{
// Where the host offers a service, the features use it instead of their built-in fallback.
void usePlatformServices(const PlatformServices &platform)
{
    if (auto selector = platform.get<FileSelectorService>()) {
        DownloadService::setSaveDialog([service = *selector](
                                           QString suggestedName) -> QCoro::Task<DownloadService::DialogChoice> {
            const auto path = co_await service->saveFile(suggestedName);
            DownloadService::DialogChoice choice;
            choice.outcome = path ? DownloadService::DialogOutcome::Picked : DownloadService::DialogOutcome::Dismissed;
            choice.path = path.value_or(QString());
            co_return choice;
        });
    }
}
} // namespace

void startApp(QQmlApplicationEngine &engine)
{
    // Owned by the engine's lifetime: the services go when the engine goes.
    startApp(engine, new AppServices(&engine));
}

void startApp(QQmlApplicationEngine &engine, std::shared_ptr<PlatformServices> platform)
{
    auto *services = new AppServices(&engine);
    services->setPlatformServices(std::move(platform));
    startApp(engine, services);
}

void startApp(QQmlApplicationEngine &engine, AppServices *services)
{
    if (!services->parent())
        services->setParent(&engine);
    AppServices::install(services);
    // Each feature's registrar builds its providers and joins the invalidation sets.
    CameraState::of(services);
    NotificationsState::of(services);
    (new SaveFileDialogPresenter(&engine, &engine))->install();
    usePlatformServices(*services->platformServices());
    // Downloads cut short by the end of the last run.
    ExportPlaybackWarmup::removeStaleTemporaries();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installAppStyle(engine);
    startUp(&engine, services);
}

void prepareSceneGraph()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // Qt sizes the scene graph's image atlas to the window: 2048x1024 at the default size, 8 MB
    // that a software renderer holds in process memory from the first icon on. A 512 square still
    // batches the icons; pictures over half its side get textures of their own. A setting in the
    // environment wins.
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") && !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "512");
        qputenv("QSG_ATLAS_HEIGHT", "512");
    }
}
