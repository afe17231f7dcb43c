#pragma once

#include "hostinput.h"
#include "pagestate.h"
#include "settingspagestate.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// What the settings screen's editor sheets share: copies of a host, port and login made anew at
/// each opening, Test and Save flags, and an inline result that stays until the next action. Edits are refused while
/// the sheet is closed or busy, and results that arrive after the sheet closed or reopened are dropped
/// (`stillOpen`). UI thread only.
class SettingsEditorState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of the settings editor sheets.")
    Q_PROPERTY(SettingsPageState *settings READ settings WRITE setSettings NOTIFY settingsChanged REQUIRED FINAL)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY formChanged FINAL)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY formChanged FINAL)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY formChanged FINAL)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY formChanged FINAL)
    Q_PROPERTY(bool testing READ testing NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    /// The inline result; "" while none is shown.
    Q_PROPERTY(QString resultText READ resultText NOTIFY resultTextChanged FINAL)
    /// The inline result tells of a failure.
    Q_PROPERTY(bool resultError READ resultError NOTIFY resultTextChanged FINAL)

public:
    explicit SettingsEditorState(QObject *parent = nullptr);
    ~SettingsEditorState() override;

    SettingsPageState *settings() const { return m_settings; }
    void setSettings(SettingsPageState *settings);

    QString host() const { return m_host; }
    void setHost(const QString &text);
    QString port() const { return m_port; }
    void setPort(const QString &text);
    QString username() const { return m_username; }
    void setUsername(const QString &text);
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    bool testing() const { return m_testing; }
    bool saving() const { return m_saving; }
    bool busy() const { return m_testing || m_saving; }
    QString resultText() const { return m_resultText; }
    bool resultError() const { return m_resultError; }

    /// A new opening: the copies start from the settings screen's fields.
    Q_INVOKABLE void begin();

Q_SIGNALS:
    void settingsChanged();
    void formChanged();
    void busyChanged();
    void resultTextChanged();
    /// Save (or Import) succeeded: the sheet closes with true.
    void closeRequested();

protected:
    /// Fills the sheet's copies from the settings screen's fields at a new opening.
    virtual void loadFields(const HostInput::Fields &fields) = 0;
    /// The host text changed by the user (after it is stored).
    virtual void hostEdited() { }

    QString t(const char *key) const { return textFor(QStringLiteral("settingsEditor.") + QLatin1String(key)); }
    bool open() const { return !m_disposed; }
    bool editable() const { return open() && !busy(); }
    quint64 opening() const { return m_opening; }
    /// The result of work begun in `opening` may still be shown.
    bool stillOpen(const LoadTicket &life, quint64 opening) const
    {
        return life.current() && opening == m_opening && open();
    }
    /// Ends the opening; false when it had already ended.
    bool endOpening();
    void showResult(const QString &text, bool error = false);
    void setFlags(bool testing, bool saving);
    bool saved() const { return m_saved; }
    void setSaved() { m_saved = true; }

    QString m_host;
    QString m_port;
    QString m_username;
    QString m_password;

private:
    bool setText(QString &field, const QString &text);

    QPointer<SettingsPageState> m_settings;
    quint64 m_opening = 0;
    bool m_disposed = true;
    bool m_testing = false;
    bool m_saving = false;
    bool m_saved = false;
    QString m_resultText;
    bool m_resultError = false;
};
