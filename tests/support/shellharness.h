#pragma once

#include "appentry.h"
#include "platformservices.h"
#include "testworld.h"
#include "waits.h"

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

/// The whole application in this process on a test world: the real start-up, splash and shell in
/// a real window, on the world's preferences and pointed at its fake server.
struct ShellHarness {
    TestWorld world;
    FakeFrigateServer &server = world.server;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QElapsedTimer started;

    ShellHarness()
    {
        // As the host names them: the application's own preferences need both.
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvel Nvr"));
        QQuickStyle::setStyle(QStringLiteral("Material"));
        server.listen();
    }
    ~ShellHarness()
    {
        // The engine owns the services; windows go first. What the engine's objects left to
        // deleteLater (and what that deletion queued in turn, aborted replies finishing their
        // coroutines) is run here, not left behind when the last event loop has ended.
        engine.reset();
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    void storeServer(const QString &user = {}, const QString &password = {})
    {
        auto config = world.config(false);
        if (!user.isEmpty()) {
            config.username = user;
            config.password = password;
        }
        QVERIFY(QCoro::waitFor(world.repository()->saveServer(config)));
    }
    /// `platform`: what the host would offer (a file picker, ...); none by default.
    void start(std::shared_ptr<PlatformServices> platform = {})
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        auto *services = new AppServices(world.repositoryFactory());
        if (platform)
            services->setPlatformServices(std::move(platform));
        startApp(*engine, services);
        // The root view (and the splash's timer with it) exists from here.
        started.start();
    }
    QQuickWindow *window() const
    {
        return engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine->rootObjects().first());
    }
    /// The QML type name of the screen on top of the navigation stack ("" while none).
    QString screen() const
    {
        auto *w = window();
        auto *stack = w ? w->findChild<QQuickItem *>(QStringLiteral("rootStack")) : nullptr;
        auto *item = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        if (!item)
            return {};
        return QString::fromLatin1(item->metaObject()->className()).section(QLatin1Char('_'), 0, 0);
    }
    QQuickItem *currentScreen() const
    {
        auto *stack = window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        return stack->property("currentItem").value<QQuickItem *>();
    }
};
