#include "modulefolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

QString appLibraryFolder()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void *>(&appLibraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

QFunctionPointer loadAppModule(const QString &fileName, const char *entry, const QString &what, QString *error)
{
    const QString prefix = QStringLiteral("Cannot load %1: ").arg(what);
    const QString folder = appLibraryFolder();
    if (folder.isEmpty()) {
        *error = prefix + QStringLiteral("cannot find the folder of the application's libraries");
        return nullptr;
    }
    // A QLibrary that goes away leaves its library loaded: only unload() would take it out.
    QLibrary library(QDir(folder).filePath(fileName));
    if (!library.load()) {
        *error = prefix + library.errorString();
        return nullptr;
    }
    const QFunctionPointer function = library.resolve(entry);
    if (!function)
        *error = prefix + library.fileName() + QStringLiteral(" has no entry point");
    return function;
}
