#include "preferences.h"

#include <QCoreApplication>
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
    m_soonTimer.setSingleShot(true);
    connect(&m_soonTimer, &QTimer::timeout, this, &Preferences::flush);
    // A normal quit loses nothing; the destructor writes the rest where there is no quit.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Preferences::flush);
}

Preferences::~Preferences()
{
    flush();
}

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
    const auto soon = m_soon.constFind(name);
    return soon != m_soon.cend() ? *soon : m_settings->value(name);
}

void Preferences::setValueSoon(const QString &name, const QVariant &value)
{
    const QVariant before = this->value(name);
    m_soon.insert(name, value);
    if (!m_soonTimer.isActive()) {
        const auto since = std::chrono::milliseconds(m_sinceWrite.isValid() ? m_sinceWrite.elapsed() : 0);
        const bool quiet = !m_sinceWrite.isValid() || since >= m_writeInterval;
        m_soonTimer.start(quiet ? std::chrono::milliseconds::zero() : m_writeInterval - since);
    }
    if (before != value)
        Q_EMIT changed(name);
}

void Preferences::flush()
{
    m_soonTimer.stop();
    if (m_soon.isEmpty())
        return;
    // A failed write leaves the values in memory: read back as set, tried again with the next.
    if (!commit())
        m_soonTimer.start(m_writeInterval);
}

bool Preferences::setValue(const QString &name, const QVariant &value)
{
    m_soon.remove(name);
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
    if (m_soon.remove(name) && !m_settings->contains(name)) {
        Q_EMIT changed(name);
        return true;
    }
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
    for (auto it = m_soon.cbegin(); it != m_soon.cend(); ++it)
        m_settings->setValue(it.key(), it.value());
    m_settings->sync();
    restrictToOwner();
    m_sinceWrite.start();
    const bool ok = m_settings->status() == QSettings::NoError;
    if (ok) {
        m_soon.clear();
        m_soonTimer.stop();
    }
    Q_EMIT written();
    return ok;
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
