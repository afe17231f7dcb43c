#include "birdseyeloader.h"

#include "modulefolder.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace
{
using Create = QQuickItem *(*)(QQmlEngine *engine, const QVariant &arguments, QQuickItem *parent);

Create load()
{
    // Never unloaded: Chromium's threads and process-wide state outlive any view.
    QString error;
    const auto create = reinterpret_cast<Create>(loadAppModule(QStringLiteral("libHostBirdseye.so"),
        "hostBirdseyeCreateView",
        QStringLiteral("the Birdseye view"),
        &error));
    if (!create)
        qWarning("%s", qPrintable(error));
    return create;
}
} // namespace

namespace BirdseyeView
{
const QStringList &viewTypes()
{
    static const QStringList ids { QStringLiteral("brzel/birdseye_jsmpeg"),
        QStringLiteral("veveziz_iva/birdseye_jsmpeg") };
    return ids;
}

QQuickItem *create(QQmlEngine *engine, const QVariant &arguments, QQuickItem *parent)
{
    // Views are made on the GUI thread only; a failed load is not tried again.
    static const Create made = load();
    return made ? made(engine, arguments, parent) : nullptr;
}

void prepareApplication()
{
    // What QtWebEngineQuick::initialize() would arrange without loading the engine: with the
    // attribute, the application object makes the global share context that the engine's
    // contexts share with; the engine checks both when it is loaded after that object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}
} // namespace BirdseyeView
