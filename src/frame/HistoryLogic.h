// The history of opened files ("Open new"): paths compared as exact,
// case-sensitive texts, the most recent first, at most 30.
#pragma once
#include <string>
#include <vector>

constexpr size_t MaxHistoryEntries = 30;

// The top entry stays; an entry further down changes places with the top
// entry; a new path goes on top and the 31st entry drops out.
void AddToHistory(std::vector<std::string>& entries, const std::string& path);
// The entries of a history file's lines: each added from the last line to the
// first, so that the first line ends on top.
std::vector<std::string> HistoryFromLines(const std::vector<std::string>& lines);
// The lines written back: the non-empty entries, top first.
std::vector<std::string> HistoryToLines(const std::vector<std::string>& entries);
