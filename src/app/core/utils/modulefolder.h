#pragma once

#include <QString>
#include <QtGlobal>

/// The folder libApp was loaded from. The modules loaded on first use (two-way talk, the Birdseye
/// view, the on-device engines) are built and installed beside it; empty when it cannot be told.
QString appLibraryFolder();

/// Loads the module `fileName` from appLibraryFolder() and resolves its `entry` function. The
/// module stays loaded until exit. Null on failure, with `error` saying why, starting with
/// "Cannot load <what>: ".
QFunctionPointer loadAppModule(const QString &fileName, const char *entry, const QString &what, QString *error);
