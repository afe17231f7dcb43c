#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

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
/// read. UI thread only.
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
    bool setValue(const QString &name, const QVariant &value);
    bool removeValue(const QString &name);

    /// False when the file could not be read, or the last write failed.
    bool readable() const;
    QString fileName() const;

Q_SIGNALS:
    /// After a write that changed the stored value of `name`.
    void changed(const QString &name);

private:
    bool commit();
    void restrictToOwner() const;

    std::unique_ptr<QSettings> m_settings;
};
