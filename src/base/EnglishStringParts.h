#pragma once

#include <span>

// The English texts of the interface in parts by area, each in a file of its
// own (EnglishStrings<Part>.cpp); EnglishStrings joins them into one table.
// Formats take "%d" (a whole number) and "%@" (a text), filled in order.
namespace EnglishStringParts {

struct Entry
{
    const char *key;
    const char *text;
};

// Words, menus, states, dates and keys used across the interface.
std::span<const Entry> common();
// The main window's pages.
std::span<const Entry> pages();
// Projects and areas.
std::span<const Entry> projects();
// Capturing and clarifying.
std::span<const Entry> capture();
// The settings, the first start and the system permissions.
std::span<const Entry> settings();

} // namespace EnglishStringParts
