#include "storedchoice.h"

#include "preferences.h"

#include <QTimer>

StoredChoice::StoredChoice(QString key, Preferences *preferences, QObject *parent)
    : QObject(parent)
    , m_key(std::move(key))
    , m_preferences(preferences)
{
    QTimer::singleShot(0, this, &StoredChoice::read);
}

StoredChoice::~StoredChoice() = default;

bool StoredChoice::write(const QVariant &value)
{
    return m_preferences && m_preferences->setValue(m_key, value);
}

void StoredChoice::read()
{
    if (m_chosen || !m_preferences)
        return;
    Q_EMIT loaded(m_preferences->value(m_key));
}
