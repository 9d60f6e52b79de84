// Charon's command line and its list lines, and the splitting of a command
// line into arguments as a Windows program's C runtime does it. Charon is a
// Windows program: what it is handed must be the arguments it would see there.
//
// Command line: the image path, then " -o" object or " -p" RA "," DEC, then
// " -b" date and time, then " -d" for a drift scan; every option glued to its
// value. List line: the image path, "=", then the same options.
#pragma once
#include <string>
#include <vector>

struct TCharonParameters {
    std::string ImagePath; // the image as Charon is to open it
    bool ByObject = true;  // " -o" object; otherwise " -p" position
    std::string Object;
    std::string Ra, Dec; // decimal degrees as typed
    bool AddTime = false;
    std::string DateTime;
    bool Drift = false;
};

// The options after the image path. quoted: values that would fall apart
// into further options, or that hold a double quote, are grouped in quotes
// so that they stay one argument.
std::string CharonOptions(const TCharonParameters& p, bool quoted);
// The command line as handed to Charon: path and options, quoted where needed.
std::string CharonCommandLine(const TCharonParameters& p);
// A list line: path "=" options (as typed, the list files' own form).
std::string CharonListLine(const std::string& path, const TCharonParameters& p);
// The list line of a slice: "file= -pRA,Dec" (7 decimals) and " -d" for a drift scan.
std::string CharonSliceLine(const std::string& fileName, long double ra, long double dec, int isDrift);

// A list line read back. Only the text after the first "=" is searched, so a
// path holding "-p", "," or "-d" reads correctly.
struct TCharonListEntry {
    std::string ImagePath;    // before the first "="
    bool HasPosition = false; // the options hold "-p"
    std::string Ra;           // between "-p" and the next ","
    std::string Dec;          // after that "," up to "-b" or "-d" (exclusive) or the end
    bool HasObject = false;   // no "-p" but "-o"
    std::string Object;       // after "-o" up to " -b" or " -d" or the end
    bool Drift = false;       // the options hold "-d"
};
// false for a line without "=".
bool ParseCharonListLine(const std::string& line, TCharonListEntry& entry);

// One argument written so that SplitWindowsCommandLine gives it back unchanged.
std::string QuoteWindowsArgument(const std::string& arg);
// The arguments of a command line by the C runtime's rules: blanks and tabs
// separate; double quotes group and are dropped; 2n backslashes before a quote
// give n and the quote groups, 2n+1 give n and a literal quote; inside quotes
// a doubled quote is a literal one; other backslashes are literal.
std::vector<std::string> SplitWindowsCommandLine(const std::string& line);
