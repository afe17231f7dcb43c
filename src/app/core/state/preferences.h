#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <memory>

class QSettings;

/// A typed preference: its stored name and the value read while nothing (or something unreadable)
/// is stored.
template<typename T>
struct PrefKey {
    const char *name;
    T defaultValue;
};

/// The application's preferences, for every feature: typed keys with defaults, a change signal per
/// write, over one preferences file (the host's own, or a file of a test's) that only its user may
/// read. A value that changes often is written with setValueSoon: the file is written at most once
/// per writeInterval() for all of them, and at the latest when the application quits or the
/// preferences go. UI thread only.
class Preferences : public QObject
{
    Q_OBJECT

public:
    /// An empty `file` means the application's own preferences.
    explicit Preferences(const QString &file = {}, QObject *parent = nullptr);
    ~Preferences() override;

    template<typename T>
    T get(const PrefKey<T> &key) const
    {
        QVariant stored = value(QString::fromLatin1(key.name));
        if (!stored.isValid() || !stored.convert(QMetaType::fromType<T>()))
            return key.defaultValue;
        return stored.value<T>();
    }
    /// False, leaving the stored value as it was, when the preferences could not be written.
    template<typename T>
    bool set(const PrefKey<T> &key, const T &value)
    {
        return setValue(QString::fromLatin1(key.name), QVariant::fromValue(value));
    }
    template<typename T>
    bool remove(const PrefKey<T> &key)
    {
        return removeValue(QString::fromLatin1(key.name));
    }

    QVariant value(const QString &name) const;
    /// Written at once; values waiting to be written go with it.
    bool setValue(const QString &name, const QVariant &value);
    bool removeValue(const QString &name);
    /// Read back at once, written with the next write of the file: the next turn of the event loop
    /// after a quiet interval, else once the interval since the last write has passed. A crash
    /// loses what waits, at most one interval of changes.
    void setValueSoon(const QString &name, const QVariant &value);
    /// Writes what waits now.
    void flush();
    static constexpr std::chrono::milliseconds kWriteInterval { 1000 };
    std::chrono::milliseconds writeInterval() const { return m_writeInterval; }
    /// Tests lengthen it.
    void setWriteInterval(std::chrono::milliseconds interval) { m_writeInterval = interval; }

    /// False when the file could not be read, or the last write failed.
    bool readable() const;
    QString fileName() const;

Q_SIGNALS:
    /// After a write that changed the stored value of `name` (for setValueSoon: once it is read
    /// back changed).
    void changed(const QString &name);
    /// The file was written (or a write of it was tried).
    void written();

private:
    bool commit();
    void restrictToOwner() const;

    std::unique_ptr<QSettings> m_settings;
    // Values set soon and not written yet.
    QHash<QString, QVariant> m_soon;
    QTimer m_soonTimer;
    QElapsedTimer m_sinceWrite;
    std::chrono::milliseconds m_writeInterval { kWriteInterval };
};
