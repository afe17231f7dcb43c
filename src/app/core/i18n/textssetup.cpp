#include "textentry.h"

// The texts of the server setup page and the discovery sheet live in this table.
std::span<const TextEntry> TextTables::setup()
{
    return {};
}
