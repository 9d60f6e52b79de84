/*
 * Keeps a bounded list of opened paths and converts it from and to text lines; loading reuses the
 * add step, so a list read back obeys the same duplicate and size rules.
 */
#include "frame/HistoryLogic.h"

#include <algorithm>

void AddToHistory(std::vector<std::string>& entries, const std::string& path)
{
    const auto it = std::find(entries.begin(), entries.end(), path);
    // The second test is for an empty list, where begin equals end and the path must still be
    // added.
    if (it == entries.begin() && it != entries.end())
        return;
    if (it != entries.end()) {
        // A swap, not a shift: adding C to A, B, C gives C, B, A.
        std::iter_swap(entries.begin(), it);
        return;
    }
    entries.insert(entries.begin(), path);
    if (entries.size() > MaxHistoryEntries)
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(MaxHistoryEntries));
}

std::vector<std::string> HistoryFromLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> entries;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        AddToHistory(entries, *it);
    return entries;
}

std::vector<std::string> HistoryToLines(const std::vector<std::string>& entries)
{
    std::vector<std::string> lines;
    for (const std::string& e : entries)
        if (!e.empty())
            lines.push_back(e);
    return lines;
}
