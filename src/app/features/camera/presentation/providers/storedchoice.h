#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class Preferences;

/// A user choice kept under one preference key: read once, without waiting, after creation (the
/// first frames use the default), and never let that late read undo a choice made before it.
class StoredChoice : public QObject
{
    Q_OBJECT

public:
    /// `preferences` are not owned; without them nothing is read or stored.
    StoredChoice(QString key, Preferences *preferences, QObject *parent = nullptr);
    ~StoredChoice() override;

    /// Marks the choice as made, so the pending read leaves it alone.
    void chosen() { m_chosen = true; }
    /// Writes the value; false when it could not be stored.
    bool write(const QVariant &value);

Q_SIGNALS:
    /// The stored value, once, unless a choice came first. Absent values arrive invalid.
    void loaded(const QVariant &value);

private:
    void read();

    QString m_key;
    QPointer<Preferences> m_preferences;
    bool m_chosen = false;
};
