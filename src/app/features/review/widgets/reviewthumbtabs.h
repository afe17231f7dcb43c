#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// Icon and name of each review tab (0 events, 1 alerts, 2 detections, 3 motion), shared by the
/// filter sheet and the empty state.
class ReviewThumbTabs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString icon(int type)
    {
        static const char *const names[] = { "events", "alerts", "detections", "motion" };
        return QStringLiteral("qrc:/qt/qml/App/reviewthumb_%1.svg").arg(QLatin1String(names[clamped(type)]));
    }
    /// The text key of the tab's name.
    Q_INVOKABLE static QString labelKey(int type)
    {
        static const char *const keys[] = { "Events", "Alerts", "Detections", "Motion" };
        return QStringLiteral("reviewthumb.type") + QLatin1String(keys[clamped(type)]);
    }

private:
    static int clamped(int type) { return type < 0 || type > 3 ? 0 : type; }
};
