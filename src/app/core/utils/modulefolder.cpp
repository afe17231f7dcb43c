#include "modulefolder.h"

#include <QFileInfo>

#include <dlfcn.h>

QString appLibraryFolder()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void *>(&appLibraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}
