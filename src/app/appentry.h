#pragma once

#include <QtGlobal>

#include <memory>

class AppServices;
class PlatformServices;
class QQmlApplicationEngine;

/// The one entry the host calls: builds the application's services and loads the root view.
Q_DECL_EXPORT void startApp(QQmlApplicationEngine &engine);
/// The same with the host's platform services.
Q_DECL_EXPORT void startApp(QQmlApplicationEngine &engine, std::shared_ptr<PlatformServices> platform);
/// The same on given services (tests bring their own preferences and credential store); the
/// engine's lifetime bounds theirs.
Q_DECL_EXPORT void startApp(QQmlApplicationEngine &engine, AppServices *services);
