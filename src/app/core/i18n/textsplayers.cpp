#include "textentry.h"

// The texts of the live players live in this table.
std::span<const TextEntry> TextTables::players()
{
    return {};
}
