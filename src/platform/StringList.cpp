/*
 * Keeps text lines in order and reads them as key=value pairs on demand. No index of keys is held:
 * each lookup scans the lines from the start, so edits need no further upkeep. Loading and saving
 * go through the same split and join as the text functions.
 */
#include "platform/StringList.h"

#include "platform/File.h"
#include "platform/NumText.h"
#include "platform/Paths.h"

namespace kp {
namespace {

std::string KeyOf(const std::string& line)
{
    const size_t eq = line.find('=');
    return eq == std::string::npos ? line : line.substr(0, eq);
}

} // namespace

void TStringList::Insert(int index, std::string line)
{
    // An index equal to Count() is allowed and appends.
    if (index < 0 || index > Count())
        throw std::out_of_range("TStringList::Insert");
    lines_.insert(lines_.begin() + index, std::move(line));
}

void TStringList::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("TStringList::Delete");
    lines_.erase(lines_.begin() + index);
}

int TStringList::IndexOf(const std::string& line) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(lines_[static_cast<size_t>(i)], line))
            return i;
    return -1;
}

int TStringList::IndexOfName(const std::string& key) const
{
    for (int i = 0; i < Count(); ++i) {
        const std::string& l = lines_[static_cast<size_t>(i)];
        const size_t eq = l.find('=');
        // Comparing lengths first skips most lines cheaply and also those without '=', since npos
        // equals no key size. For key "ab", "AB=1" matches (eq is 2), but "abc=1" does not (eq is
        // 3).
        if (eq == key.size() && SameText(l.substr(0, eq), key))
            return i;
    }
    return -1;
}

std::string TStringList::Names(int index) const
{
    const std::string& l = (*this)[index];
    // KeyOf returns the whole line when there is no '=', so that case is answered here with "".
    return l.find('=') == std::string::npos ? std::string() : KeyOf(l);
}

std::string TStringList::ValueFromIndex(int index) const
{
    const std::string& l = (*this)[index];
    const size_t eq = l.find('=');
    // Only the first '=' separates: "a=b=c" gives "b=c".
    return eq == std::string::npos ? std::string() : l.substr(eq + 1);
}

std::string TStringList::Values(const std::string& key) const
{
    const int i = IndexOfName(key);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(const std::string& key, const std::string& value)
{
    const int i = IndexOfName(key);
    if (value.empty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    // The whole line is rewritten, so the key takes the caller's spelling.
    if (i >= 0)
        lines_[static_cast<size_t>(i)] = key + "=" + value;
    else
        Add(key + "=" + value);
}

std::string TStringList::Text(const std::string& lineEnd) const
{
    std::string out;
    for (const auto& l : lines_) {
        out += l;
        out += lineEnd;
    }
    return out;
}

void TStringList::SetText(const std::string& text)
{
    lines_.clear();
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        size_t j = i;
        while (j < n && text[j] != '\r' && text[j] != '\n')
            ++j;
        // Empty lines are kept, but a final line end adds none: "a\r\n\r\nb\r\n" gives "a", "" and
        // "b".
        lines_.push_back(text.substr(i, j - i));
        if (j < n && text[j] == '\r')
            ++j;
        if (j < n && text[j] == '\n')
            ++j;
        i = j;
    }
}

void TStringList::LoadFromFile(const std::string& path)
{
    std::string bytes;
    // Reading comes before SetText, so a failed load leaves the old lines in place. The message
    // literal is split after \xF6 because the hex escape would otherwise take the following f's as
    // digits.
    if (!ReadWholeFile(path, bytes))
        throw EFOpenError(OpenFailureText(path, "Datei " + path +
                                                    " kann nicht ge\xF6"
                                                    "ffnet werden"));
    SetText(bytes);
}

TWriteResult TStringList::SaveToFile(const std::string& path, const std::string& lineEnd) const
{
    return WriteWholeFile(path, Text(lineEnd));
}

} // namespace kp
