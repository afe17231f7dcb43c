#pragma once

#include <QString>

#include <memory>
#include <optional>

class Preferences;

/// The stored language choice: the text under "app.lang" in the preferences.
class LocalePrefs
{
public:
    static constexpr auto Key = "app.lang";

    /// On the application's own preferences.
    LocalePrefs();
    /// Reads and writes through `preferences` (not owned), e.g. a file of a test's own.
    explicit LocalePrefs(Preferences *preferences);
    ~LocalePrefs();

    /// The stored text, or none when nothing is stored or the preferences cannot be read.
    std::optional<QString> loadLangTag() const;
    /// False when the text could not be written.
    bool saveLangTag(const QString &tag);

private:
    std::unique_ptr<Preferences> m_own;
    Preferences *m_preferences;
};
