// An ordered list of byte-string lines with Key=Value access.
// A key is the text before the first '=', matched without regard to ASCII case;
// the first matching line wins.
#pragma once
#include "platform/File.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace kp {

class TStringList {
public:
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& operator[](int i) const { return lines_.at(static_cast<size_t>(i)); }
    std::string& operator[](int i) { return lines_.at(static_cast<size_t>(i)); }
    const std::vector<std::string>& Lines() const { return lines_; }

    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Insert(int index, std::string line);
    void Delete(int index);
    void Clear() { lines_.clear(); }
    int IndexOf(const std::string& line) const; // case-insensitive, -1 when absent

    int IndexOfName(const std::string& key) const; // -1 when absent
    std::string Names(int index) const;            // text before the first '='
    std::string ValueFromIndex(int index) const;   // text after the first '='
    // A missing key reads "".
    std::string Values(const std::string& key) const;
    // A non-empty value replaces the first matching line or appends key=value;
    // the empty value deletes the line.
    void SetValue(const std::string& key, const std::string& value);

    // Lines joined, each followed by lineEnd.
    std::string Text(const std::string& lineEnd = "\r\n") const;
    // Split at CR LF, LF or CR, so that files of any line end read alike.
    void SetText(const std::string& text);

    // Throws EFOpenError when the file cannot be read.
    void LoadFromFile(const std::string& path);
    // Through TAtomicFile: the old file stays until the new text is complete.
    TWriteResult SaveToFile(const std::string& path, const std::string& lineEnd = "\r\n") const;

private:
    std::vector<std::string> lines_;
};

// Raised when a string list cannot load its file; what() is the message shown:
// "Datei <path> kann nicht ge\xF6ffnet werden".
class EFOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace kp
