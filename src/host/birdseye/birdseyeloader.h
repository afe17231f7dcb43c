#pragma once

#include <QStringList>

class QQmlEngine;
class QQuickItem;
class QVariant;

/// The native Birdseye view as the host offers it. The view itself (`BirdseyeJsmpegView`, the one
/// user of QtWebEngine) lives in the HostBirdseye library beside libApp, loaded when the first view
/// is made, so a start that shows no Birdseye maps none of the web engine.
namespace BirdseyeView
{
/// The two ids under which the host offers the view.
const QStringList &viewTypes();
/// A new view, or null (with a warning) when its library cannot be loaded.
QQuickItem *create(QQmlEngine *engine, const QVariant &arguments, QQuickItem *parent);
/// What the web engine needs before the application object, when it is loaded after it: the
/// shared OpenGL context and the OpenGL scene graph.
void prepareApplication();
} // namespace BirdseyeView
