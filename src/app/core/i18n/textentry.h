#pragma once

#include <span>

/// One interface text beside its translations. "%1" marks the value an operation inserts.
struct TextEntry {
    const char16_t *key;
    const char16_t *english;
    const char16_t *simplified;
    const char16_t *traditional;
};

#include <QList>

// The catalogue is one table split by area: the common texts here, and each feature's texts in a
// table of its own file that registers itself, so adding a screen's texts touches only its feature.
// Keys are unique across all tables; an area's keys carry its prefix ("setup.", "shell.").
namespace TextTables
{
std::span<const TextEntry> common();
/// The common table first, then each area's in the order they registered.
QList<std::span<const TextEntry>> all();

/// A static object in an area's file: its table joins the catalogue when the library loads.
struct Registration {
    explicit Registration(std::span<const TextEntry> table);
};
} // namespace TextTables
