#pragma once

#include <QtGlobal>

#include <memory>

class AppServices;
class PlatformServices;
class QQmlApplicationEngine;

/// Before the application object: how every window of the application draws. OpenGL, which libmpv
/// and the web engine render through, and a small image atlas.
Q_DECL_EXPORT void prepareSceneGraph();

/// The one entry the host calls: builds the application's services and loads the root view.
Q_DECL_EXPORT void startApp(QQmlApplicationEngine &engine);
/// The same with the host's platform services.
Q_DECL_EXPORT void startApp(QQmlApplicationEngine &engine, std::shared_ptr<PlatformServices> platform);
/// The same on given services (tests bring their own preferences and credential store); the
/// engine's lifetime bounds theirs.
Q_DECL_EXPORT void startApp(QQmlApplicationEngine &engine, AppServices *services);
