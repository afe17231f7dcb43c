#include "preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace
{
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

Preferences::Preferences(const QString &file, QObject *parent)
    : QObject(parent)
    , m_settings(
          file.isEmpty() ? std::make_unique<QSettings>() : std::make_unique<QSettings>(file, QSettings::IniFormat))
{
    // Created empty and owner-only before anything is written: later saves replace the file and
    // keep the permissions they find.
    const QString path = fileName();
    if (!path.isEmpty() && !QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile created(path);
        if (created.open(QIODevice::WriteOnly, kOwnerOnly))
            created.close();
    }
    restrictToOwner();
}

Preferences::~Preferences() = default;

QString Preferences::fileName() const
{
    return m_settings->fileName();
}

bool Preferences::readable() const
{
    return m_settings->status() == QSettings::NoError;
}

QVariant Preferences::value(const QString &name) const
{
    return m_settings->value(name);
}

bool Preferences::setValue(const QString &name, const QVariant &value)
{
    const QVariant before = m_settings->value(name);
    m_settings->setValue(name, value);
    if (!commit()) {
        if (before.isValid())
            m_settings->setValue(name, before);
        else
            m_settings->remove(name);
        return false;
    }
    if (before != m_settings->value(name))
        Q_EMIT changed(name);
    return true;
}

bool Preferences::removeValue(const QString &name)
{
    if (!m_settings->contains(name))
        return true;
    m_settings->remove(name);
    if (!commit())
        return false;
    Q_EMIT changed(name);
    return true;
}

bool Preferences::commit()
{
    m_settings->sync();
    restrictToOwner();
    return m_settings->status() == QSettings::NoError;
}

void Preferences::restrictToOwner() const
{
    const QString path = fileName();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // The "user" bits repeat the owner's for the process's own files; only the others matter.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (QFile::permissions(path) & others)
        QFile::setPermissions(path, kOwnerOnly);
}
