#include "textentry.h"

#include <array>

// The texts of the splash and the home shell; each section's own texts live beside its
// registration, in its feature.
namespace
{
// clang-format off
const auto kShell = std::to_array<TextEntry>({
    {u"shell.expandSidebar", u"Expand sidebar", u"展开侧栏", u"展開側欄"},
    {u"shell.collapseSidebar", u"Collapse sidebar", u"收起侧栏", u"收起側欄"},
});
// clang-format on

// Joins the catalogue when the library loads, before any text is looked up.
const TextTables::Registration kShellRegistration(kShell);
} // namespace
