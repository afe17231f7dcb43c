#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class AppServices;
class Provider;

/// One section of the home shell, registered by the feature that owns its page.
struct ShellSection {
    /// Unique among the sections.
    QString id;
    /// The place among the sections: the lowest first.
    int order = 0;
    /// Text keys of the label (sidebar, bottom bar) and of the subtitle over the page (wide layout).
    QString labelKey;
    QString subtitleKey;
    /// The stem of the section's two pictures, resources of the App module:
    /// "shell_<icon>_outlined.svg", and "shell_<icon>_filled.svg" while selected.
    QString icon;
    /// The page shown while the section is selected, made anew on every switch.
    QUrl page;
    /// Optional: a provider of an int shown as the section's badge while above zero. Asked once
    /// per shell, on that shell's services.
    std::function<Provider *(AppServices *)> badge = {};
};

/// The sections the home shell lists. A feature adds its own, from a static Registration in its
/// folder (when the library loads) or before the shell opens; a shell reads them once, when made.
/// UI thread only.
namespace ShellSections
{
/// False, and nothing added, for an empty id or one already taken.
bool add(ShellSection section);
/// By order; equal orders in the order they were added.
QList<ShellSection> all();
/// A page of the App module by its file name, as AppNavigator opens it.
QUrl appPage(const QString &name);
/// The badge's text: none for 0 or less, "99+" from 100 on.
QString badgeText(int count);

struct Registration {
    explicit Registration(ShellSection section);
};
} // namespace ShellSections
