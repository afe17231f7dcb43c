#include "shellsections.h"

#include "log.h"

#include <algorithm>

namespace
{
QList<ShellSection> &registered()
{
    static QList<ShellSection> sections;
    return sections;
}
} // namespace

namespace ShellSections
{
bool add(ShellSection section)
{
    auto &sections = registered();
    const bool taken = std::any_of(sections.cbegin(), sections.cend(), [&](const ShellSection &s) {
        return s.id == section.id;
    });
    if (section.id.isEmpty() || taken) {
        Log::w(lcShell, QStringLiteral("Shell section refused, its id is empty or taken: \"%1\"").arg(section.id));
        return false;
    }
    sections.append(std::move(section));
    return true;
}

QList<ShellSection> all()
{
    QList<ShellSection> sections = registered();
    std::stable_sort(sections.begin(), sections.end(), [](const ShellSection &a, const ShellSection &b) {
        return a.order < b.order;
    });
    return sections;
}

QUrl appPage(const QString &name)
{
    return { QStringLiteral("qrc:/qt/qml/App/%1.qml").arg(name) };
}

QString badgeText(int count)
{
    if (count <= 0)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

Registration::Registration(ShellSection section)
{
    add(std::move(section));
}
} // namespace ShellSections
