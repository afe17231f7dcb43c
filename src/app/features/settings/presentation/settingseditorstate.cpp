#include "settingseditorstate.h"

SettingsEditorState::SettingsEditorState(QObject *parent)
    : PageState(parent)
{
    m_resultTimer.setSingleShot(true);
    m_resultTimer.setInterval(kResultLife);
    connect(&m_resultTimer, &QTimer::timeout, this, [this] {
        if (!open())
            return;
        m_resultText.clear();
        Q_EMIT resultTextChanged();
    });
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
    ++m_opening;
    m_disposed = false;
    m_resultTimer.stop();
    m_testing = false;
    m_saving = false;
    m_saved = false;
    m_resultText.clear();
    loadFields(m_settings ? m_settings->fields() : HostInput::Fields {});
    Q_EMIT formChanged();
    Q_EMIT busyChanged();
    Q_EMIT resultTextChanged();
}

bool SettingsEditorState::setText(QString &field, const QString &text)
{
    if (!editable() || field == text)
        return false;
    field = text;
    return true;
}

void SettingsEditorState::setHost(const QString &text)
{
    if (!setText(m_host, text))
        return;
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
    m_resultTimer.stop();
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

void SettingsEditorState::showResult(const QString &text)
{
    m_resultTimer.stop();
    if (!open())
        return;
    m_resultText = text;
    Q_EMIT resultTextChanged();
    m_resultTimer.start();
}
