#include "textentry.h"

// The texts of the splash, the home shell and its sections live in this table.
std::span<const TextEntry> TextTables::shell()
{
    return {};
}
