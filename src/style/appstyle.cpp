#include "appstyle.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqml.h>

void installAppStyle(QQmlEngine &engine)
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // QtQuick.Controls registers its style as a module import when it is first imported; an
    // import registered later takes precedence, so the controls plug-in is loaded first.
    QQmlComponent probe(&engine);
    probe.setData("import QtQuick.Controls\nimport QtQml\nQtObject {}", QUrl());
    qmlRegisterModuleImport("QtQuick.Controls", QQmlModuleImportModuleAny, "AppStyle", QQmlModuleImportLatest);
}
