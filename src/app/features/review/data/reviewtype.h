#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The tabs of the review list, in tab order. QML reads `ReviewType.Detections`.
namespace ReviewType
{
Q_NAMESPACE
QML_ELEMENT

enum Value { Events, Alerts, Detections, Motion };
Q_ENUM_NS(Value)

inline constexpr int kCount = 4;

/// "ReviewType.events" and so on.
QString name(Value type);
/// The text key of the tab's name ("review.tabEvents", ...).
QString labelKey(Value type);
/// Any int outside the enum reads as Events.
Value fromInt(int value);
} // namespace ReviewType
