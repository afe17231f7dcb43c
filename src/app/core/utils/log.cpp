#include "log.h"

#include <QDebug>

Q_LOGGING_CATEGORY(lcNetwork, "app.network")
Q_LOGGING_CATEGORY(lcState, "app.state")
Q_LOGGING_CATEGORY(lcMedia, "app.media")
Q_LOGGING_CATEGORY(lcSetup, "app.setup")
Q_LOGGING_CATEGORY(lcI18n, "app.i18n")
Q_LOGGING_CATEGORY(lcTheme, "app.theme")
Q_LOGGING_CATEGORY(lcCamera, "app.camera")
Q_LOGGING_CATEGORY(lcShell, "app.shell")
Q_LOGGING_CATEGORY(lcNotify, "app.notifications")
Q_LOGGING_CATEGORY(lcFiles, "app.files")
Q_LOGGING_CATEGORY(lcReview, "app.review")
Q_LOGGING_CATEGORY(lcFrames, "app.frames", QtInfoMsg)

namespace Log
{

void d(LogArea area, const QString &text)
{
    const QLoggingCategory &category = area();
    if (category.isDebugEnabled())
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).debug().noquote() << QStringLiteral("[D] ") + text;
}

void w(LogArea area, const QString &text)
{
    const QLoggingCategory &category = area();
    if (category.isWarningEnabled())
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).warning().noquote()
            << QStringLiteral("[W] ") + text;
}

void e(LogArea area, const QString &text)
{
    const QLoggingCategory &category = area();
    if (category.isCriticalEnabled())
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).critical().noquote()
            << QStringLiteral("[E] ") + text;
}

} // namespace Log
