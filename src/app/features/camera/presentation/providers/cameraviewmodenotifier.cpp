#include "cameraviewmodenotifier.h"

#include "storedchoice.h"

#include <QQmlEngine>

CameraViewModeNotifier::CameraViewModeNotifier(Preferences *preferences, QObject *parent)
    : QObject(parent)
    , m_stored(new StoredChoice(QString::fromLatin1(Key), preferences, this))
{
    connect(m_stored, &StoredChoice::loaded, this, [this](const QVariant &value) {
        publish(parse(value.toString()));
    });
}

void CameraViewModeNotifier::setMode(Mode mode)
{
    m_stored->chosen();
    publish(mode);
    m_stored->write(text(mode));
}

CameraViewModeNotifier::Mode CameraViewModeNotifier::parse(const QString &text)
{
    if (text == QLatin1String("list"))
        return List;
    if (text == QLatin1String("large_list"))
        return LargeList;
    return Grid;
}

QString CameraViewModeNotifier::text(Mode mode)
{
    switch (mode) {
    case List:
        return QStringLiteral("list");
    case LargeList:
        return QStringLiteral("large_list");
    case Grid:
        break;
    }
    return QStringLiteral("grid");
}

void CameraViewModeNotifier::publish(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

CameraViewModeProvider *CameraViewModeNotifier::makeProvider(Preferences *preferences)
{
    return new CameraViewModeProvider(QStringLiteral("cameraViewModeProvider"), [preferences](auto &self) {
        auto notifier = std::make_shared<CameraViewModeNotifier>(preferences);
        // Held by the provider; QML must never take it over.
        QQmlEngine::setObjectOwnership(notifier.get(), QQmlEngine::CppOwnership);
        self.setValue(std::move(notifier));
    });
}
