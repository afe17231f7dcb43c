#pragma once

#include "log.h"

#include <QLibrary>
#include <QString>
#include <QtGlobal>

/// The folder libApp was loaded from. The modules loaded on first use (two-way talk, the Birdseye
/// view, the on-device engines) are built and installed beside it; empty when it cannot be told.
QString appLibraryFolder();

/// Loads the module `fileName` from appLibraryFolder() and resolves its `entry` function. The
/// module stays loaded until exit. Null on failure, with `error` saying why, starting with
/// "Cannot load <what>: ".
QFunctionPointer loadAppModule(const QString &fileName, const char *entry, const QString &what, QString *error);

/// Resolves `name` from a loaded `library` into `slot`; false, after a warning in `area` that
/// "<owner> has no <name>", when the library lacks it.
template<typename Fn>
bool resolveInto(QLibrary &library, Fn &slot, const char *name, LogArea area, const QString &owner)
{
    slot = reinterpret_cast<Fn>(library.resolve(name));
    if (!slot)
        Log::w(area, QStringLiteral("%1 has no %2").arg(owner, QLatin1String(name)));
    return slot != nullptr;
}
