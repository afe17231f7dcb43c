#include "appentry.h"
#include "birdseyeloader.h"
#include "hostplatform.h"
#include "windowgeometry.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QSettings>
#include <QWindow>

#include <clocale>

int main(int argc, char *argv[])
{
    // This must happen before any window exists.
    prepareSceneGraph();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The Birdseye web view loads its engine on first use; what the engine needs from the
    // application object is set here.
    BirdseyeView::prepareApplication();

    // QApplication rather than QGuiApplication: the file dialogs are widgets (hostplatform.cpp).
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel Nvr"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(QStringLiteral(APP_HOST_VERSION));
    // Names the launcher entry that desktop notifications and the unread badge belong to.
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvel-nvr"));
    // libmpv parses numbers with the C locale.
    std::setlocale(LC_NUMERIC, "C");

    QQmlApplicationEngine engine;
    QObject::connect(
        &engine,
        &QQmlApplicationEngine::objectCreationFailed,
        &app,
        [] {
            QCoreApplication::exit(1);
        },
        Qt::QueuedConnection);
    // The root view is created once start-up's awaited steps are done, possibly after startApp returns.
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [&app](QObject *root) {
        auto *window = qobject_cast<QWindow *>(root);
        if (!window)
            return;
        QSettings settings;
        WindowGeometry::restore(window, settings);
        QObject::connect(&app, &QCoreApplication::aboutToQuit, window, [window] {
            QSettings settings;
            WindowGeometry::save(window, settings);
        });
    });
    startApp(engine, makePlatformServices());
    return QApplication::exec();
}
