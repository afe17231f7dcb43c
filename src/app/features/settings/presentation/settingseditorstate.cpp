/*
 * Keeps what editor sheets share: the text fields, the busy flags, the result line and the
 * opening's lifetime. begin() starts an opening and has the subclass fill its fields, the setters
 * change them while editable, and endOpening() closes it once.
 */
#include "settingseditorstate.h"

SettingsEditorState::SettingsEditorState(QObject *parent)
    : PageState(parent)
{
}

SettingsEditorState::~SettingsEditorState() = default;

void SettingsEditorState::setSettings(SettingsPageState *settings)
{
    if (m_settings == settings)
        return;
    m_settings = settings;
    Q_EMIT settingsChanged();
}

void SettingsEditorState::begin()
{
    // A new number makes answers to an earlier opening's check recognisable as stale.
    ++m_opening;
    m_disposed = false;
    m_testing = false;
    m_saving = false;
    m_saved = false;
    m_resultText.clear();
    m_resultError = false;
    loadFields(m_settings ? m_settings->fields() : HostInput::Fields {});
    // Signals wait until all is reset and loaded, so no listener sees a half-filled form.
    Q_EMIT formChanged();
    Q_EMIT busyChanged();
    Q_EMIT resultTextChanged();
}

bool SettingsEditorState::setText(QString &field, const QString &text)
{
    // False also for unchanged text, which spares the callers a needless signal.
    if (!editable() || field == text)
        return false;
    field = text;
    return true;
}

void SettingsEditorState::setHost(const QString &text)
{
    if (!setText(m_host, text))
        return;
    // Runs before the signal, so a port it adjusts is shown by the same update.
    hostEdited();
    Q_EMIT formChanged();
}

void SettingsEditorState::setPort(const QString &text)
{
    if (setText(m_port, text))
        Q_EMIT formChanged();
}

void SettingsEditorState::setUsername(const QString &text)
{
    if (setText(m_username, text))
        Q_EMIT formChanged();
}

void SettingsEditorState::setPassword(const QString &text)
{
    if (setText(m_password, text))
        Q_EMIT formChanged();
}

bool SettingsEditorState::endOpening()
{
    if (m_disposed)
        return false;
    m_disposed = true;
    return true;
}

void SettingsEditorState::setFlags(bool testing, bool saving)
{
    if (m_testing == testing && m_saving == saving)
        return;
    m_testing = testing;
    m_saving = saving;
    Q_EMIT busyChanged();
}

void SettingsEditorState::showResult(const QString &text, bool error)
{
    if (!open())
        return;
    // Kept until the next action: a failure read in passing would be lost.
    m_resultText = text;
    m_resultError = error && !text.isEmpty();
    Q_EMIT resultTextChanged();
}
