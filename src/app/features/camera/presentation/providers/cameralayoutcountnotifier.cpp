#include "cameralayoutcountnotifier.h"

#include "storedchoice.h"

#include <QQmlEngine>

CameraLayoutCountNotifier::CameraLayoutCountNotifier(Preferences *preferences, QObject *parent)
    : QObject(parent)
    , m_stored(new StoredChoice(QString::fromLatin1(Key), preferences, this))
{
    connect(m_stored, &StoredChoice::loaded, this, [this](const QVariant &value) {
        bool ok = false;
        const int stored = value.toInt(&ok);
        if (ok && isAdoptable(stored))
            publish(stored);
    });
}

void CameraLayoutCountNotifier::setCount(int count)
{
    m_stored->chosen();
    publish(count);
}

bool CameraLayoutCountNotifier::isAdoptable(int count)
{
    switch (count) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 12:
    case 14:
        return true;
    default:
        return false;
    }
}

void CameraLayoutCountNotifier::publish(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    Q_EMIT countChanged();
}

CameraLayoutCountProvider *CameraLayoutCountNotifier::makeProvider(Preferences *preferences)
{
    return new CameraLayoutCountProvider(QStringLiteral("cameraLayoutCountProvider"), [preferences](auto &self) {
        auto notifier = std::make_shared<CameraLayoutCountNotifier>(preferences);
        // Held by the provider; QML must never take it over.
        QQmlEngine::setObjectOwnership(notifier.get(), QQmlEngine::CppOwnership);
        self.setValue(std::move(notifier));
    });
}
