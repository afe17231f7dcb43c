#pragma once

#include <span>

/// One interface text beside its translations. "%1" marks the value an operation inserts.
struct TextEntry {
    const char16_t *key;
    const char16_t *english;
    const char16_t *simplified;
    const char16_t *traditional;
};

// The catalogue is one table split by area, so each area's texts sit in one file; keys are unique
// across all of them.
namespace TextTables
{
std::span<const TextEntry> common();
std::span<const TextEntry> setup();
std::span<const TextEntry> shell();
std::span<const TextEntry> players();
std::span<const TextEntry> camera();
} // namespace TextTables
