/*
 * Writes Charon's parameters as a command line or a list line, and reads list lines and command
 * lines back. CharonOptions builds the option text for both forms, but only CharonCommandLine asks
 * for quoting, which QuoteWindowsArgument does and SplitWindowsCommandLine undoes.
 * ParseCharonListLine searches the raw text for markers and treats quotes as ordinary characters.
 * The functions share no state, so they can be called in any order.
 */
#include "astrometry/CharonStart.h"

#include "platform/NumText.h"

#include <algorithm>
#include <initializer_list>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A value glued to its option that splitting would break into a further
// option ("x -o y"), or whose quotes would regroup the line.
bool NeedsGrouping(const std::string& v)
{
    if (v.find('"') != std::string::npos)
        return true;
    // Writing the bound as i + 1 keeps an empty value from wrapping size() - 1 around.
    for (size_t i = 0; i + 1 < v.size(); ++i)
        if (IsBlank(v[i]) && v[i + 1] == '-')
            return true;
    return false;
}

std::string Value(const std::string& v, bool quoted)
{
    // The quotes open after the option letters, as in -o"x -o y", which still splits into one
    // argument.
    return quoted && NeedsGrouping(v) ? QuoteWindowsArgument(v) : v;
}

// End of an option's value: the first of the given markers at or after from.
size_t ValueEnd(const std::string& s, size_t from, std::initializer_list<const char*> markers)
{
    size_t end = s.size();
    // find gives npos, the largest size_t, for an absent marker, so min ignores it and the value
    // runs to the end of the text.
    for (const char* m : markers)
        end = std::min(end, s.find(m, from));
    return end;
}

} // namespace

std::string CharonOptions(const TCharonParameters& p, bool quoted)
{
    std::string s;
    if (p.ByObject)
        s += " -o" + Value(p.Object, quoted);
    else
        s += " -p" + Value(p.Ra, quoted) + "," + Value(p.Dec, quoted);
    if (p.AddTime)
        s += " -b" + Value(p.DateTime, quoted);
    if (p.Drift)
        s += " -d";
    return s;
}

std::string CharonCommandLine(const TCharonParameters& p)
{
    // Without 8.3 names the full path stands in; blanks in it must not split it.
    const bool plain = p.ImagePath.find_first_of(" \t\"") == std::string::npos;
    // No separator is needed, because the options begin with a blank.
    return (plain ? p.ImagePath : QuoteWindowsArgument(p.ImagePath)) + CharonOptions(p, true);
}

std::string CharonListLine(const std::string& path, const TCharonParameters& p)
{
    return path + "=" + CharonOptions(p, false);
}

std::string CharonSliceLine(const std::string& fileName, long double ra, long double dec, int isDrift)
{
    std::string s = fileName + "=" + " -p" + kp::FixedStr(ra, 18, 7) + "," + kp::FixedStr(dec, 18, 7);
    if (isDrift)
        s += " -d";
    return s;
}

bool ParseCharonListLine(const std::string& line, TCharonListEntry& e)
{
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    // Clears what an earlier line left in the entry; a line without "=" has returned already and
    // leaves it untouched.
    e = TCharonListEntry{};
    e.ImagePath = line.substr(0, eq);
    const std::string o = line.substr(eq + 1);
    e.Drift = o.find("-d") != std::string::npos;
    if (const size_t p = o.find("-p"); p != std::string::npos) {
        e.HasPosition = true;
        const size_t comma = o.find(',', p + 2);
        const size_t raEnd = comma == std::string::npos ? ValueEnd(o, p + 2, {"-b", "-d"}) : comma;
        e.Ra = o.substr(p + 2, raEnd - (p + 2));
        if (comma != std::string::npos) {
            // For " -p10.5,-20.25 -d" Ra is "10.5", and Dec runs up to "-d", so it keeps the blank
            // before it.
            const size_t decEnd = ValueEnd(o, comma + 1, {"-b", "-d"});
            e.Dec = o.substr(comma + 1, decEnd - (comma + 1));
        }
    } else if (const size_t ob = o.find("-o"); ob != std::string::npos) {
        e.HasObject = true;
        // These markers include the blank, so an object called "A-b" stays whole.
        const size_t end = ValueEnd(o, ob + 2, {" -b", " -d"});
        e.Object = o.substr(ob + 2, end - (ob + 2));
    }
    return true;
}

std::string QuoteWindowsArgument(const std::string& arg)
{
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        // Backslashes are held back until the next character shows whether they must be doubled:
        // one before a quote becomes three, one before a letter stays one.
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // ... and so are those before the closing quote.
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

std::vector<std::string> SplitWindowsCommandLine(const std::string& line)
{
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = line.size();
    while (true) {
        while (i < n && IsBlank(line[i]))
            ++i;
        if (i >= n)
            break;
        // Created before any character is read, so a bare pair of quotes still yields an empty
        // argument.
        std::string arg;
        bool inQuotes = false;
        while (i < n && (inQuotes || !IsBlank(line[i]))) {
            if (line[i] == '\\') {
                size_t count = 0;
                while (i < n && line[i] == '\\') {
                    ++count;
                    ++i;
                }
                // An even count leaves the quote for the next pass, where it opens or closes a
                // group; an odd count takes it as a literal here.
                if (i < n && line[i] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(count, '\\');
                }
                continue;
            }
            if (line[i] == '"') {
                if (inQuotes && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                // A quote that is not closed groups everything to the end of the line.
                inQuotes = !inQuotes;
                ++i;
                continue;
            }
            arg += line[i++];
        }
        args.push_back(std::move(arg));
    }
    return args;
}
