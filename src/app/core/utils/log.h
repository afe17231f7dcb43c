#pragma once

#include <QLoggingCategory>
#include <QString>

// One category per area, so QT_LOGGING_RULES (for example "app.network.debug=false") filters them.
Q_DECLARE_LOGGING_CATEGORY(lcNetwork) // app.network
Q_DECLARE_LOGGING_CATEGORY(lcState) // app.state
Q_DECLARE_LOGGING_CATEGORY(lcMedia) // app.media
Q_DECLARE_LOGGING_CATEGORY(lcSetup) // app.setup
Q_DECLARE_LOGGING_CATEGORY(lcI18n) // app.i18n
Q_DECLARE_LOGGING_CATEGORY(lcTheme) // app.theme
Q_DECLARE_LOGGING_CATEGORY(lcCamera) // app.camera
Q_DECLARE_LOGGING_CATEGORY(lcShell) // app.shell
Q_DECLARE_LOGGING_CATEGORY(lcNotify) // app.notifications
Q_DECLARE_LOGGING_CATEGORY(lcFiles) // app.files
Q_DECLARE_LOGGING_CATEGORY(lcReview) // app.review
// Off unless asked for (QT_LOGGING_RULES="app.frames.debug=true"): the first frame each player
// draws, which the start-up benchmarks read.
Q_DECLARE_LOGGING_CATEGORY(lcFrames) // app.frames

using LogArea = const QLoggingCategory &(*)();

/// One-line developer diagnostics with a level prefix, in an area's category; never written to a
/// file. Callers keep cookies, passwords and tokens out of their texts.
namespace Log
{
void d(LogArea area, const QString &text);
void w(LogArea area, const QString &text);
void e(LogArea area, const QString &text);
} // namespace Log
