/*
 * Turns help requests into plain values that a viewer can act on: a context number becomes a topic
 * path or a pop-up text, a help path is split into file and page, and a link is resolved against
 * the page it stands on. The path functions convert separators first and then share one lexical
 * normalizer, which reports a climb above the root so that callers can answer with an empty page.
 * The last two functions are screen arithmetic and belong together: first clamp the position, then
 * place the pop-up there.
 */
#include "frame/HelpLogic.h"

#include "platform/Paths.h"

#include <algorithm>
#include <vector>

const char* const HelpMainPage = "help\\mordah.chm::/view1.html";
const char* const HelpBlinkPage = "help\\mordah.chm::/blink.htm";
const char* const HelpAstromPage = "help\\mordah.chm::/astrom.htm";
const char* const HelpFileInfoPage = "help\\mordah.chm::/fileinfo.htm";

THelpAction HelpForContext(int context)
{
    switch (context) {
    case 2:
        return {THelpAction::Topic, "help\\mordah.chm::/report1.htm"};
    case 3:
        return {THelpAction::Topic, "help\\mordah.chm::/blink.htm"};
    case 1021:
        return {THelpAction::Popup, "Input the Drive Letter of the CD-Rom Drive, which contains the Guide CD"};
    case 1025:
        return {THelpAction::Popup, "You can click with the right mouse button in this edit field and copy the text"};
    case 1026:
        return {THelpAction::Popup, "Click this Button to close the form"};
    default: // 1 and every number without its own entry
        return {THelpAction::Topic, "help\\mordah.chm::/astrom.htm"};
    }
}

namespace {

// Joins '/'-separated segments, dropping "." and resolving ".." lexically.
// escaped is set when ".." climbs above the first segment.
std::string NormalizeSegments(const std::string& path, bool& escaped)
{
    std::vector<std::string> parts;
    escaped = false;
    size_t start = 0;
    // The "<=" lets an empty path or a trailing '/' yield one last empty segment, which is dropped
    // below; after the final segment start is size + 1 and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string seg = path.substr(start, end - start);
        // "a/../../b" pushes a, pops it, then finds nothing to pop and sets escaped; the result is
        // still "b", so callers must look at the flag.
        if (seg == "..") {
            if (parts.empty())
                escaped = true;
            else
                parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        start = end + 1;
    }
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += '/';
        out += parts[i];
    }
    return out;
}

} // namespace

THelpLocation ResolveHelpPath(const std::string& programFolder, const std::string& helpPath)
{
    THelpLocation loc;
    std::string file = helpPath;
    const size_t sep = helpPath.find("::");
    if (sep != std::string::npos) {
        file = helpPath.substr(0, sep);
        std::string page = kp::NormalizeSeparators(helpPath.substr(sep + 2));
        bool escaped = false;
        loc.page = NormalizeSegments(page, escaped);
        if (escaped)
            loc.page.clear();
    }
    const std::string joined = kp::NormalizeSeparators(programFolder + file);
    bool escaped = false;
    const std::string norm = NormalizeSegments(joined, escaped);
    // The normalizer drops empty segments and with them the leading '/', so an absolute path gets
    // it back here.
    loc.file = (!joined.empty() && joined[0] == '/') ? "/" + norm : norm;
    return loc;
}

std::string ResolveHelpLink(const std::string& currentPage, const std::string& link)
{
    std::string target = kp::NormalizeSeparators(link);
    // Cut before the search for "::", so that a "::" inside a fragment or query is not taken for
    // the end of a file name.
    const size_t cut = target.find_first_of("#?");
    if (cut != std::string::npos)
        target.resize(cut);
    // "ms-its:file.chm::/page" and "file.chm::/page" name a page of this file.
    const size_t sep = target.find("::");
    if (sep != std::string::npos)
        target = "/" + target.substr(sep + 2);
    std::string combined;
    if (!target.empty() && target[0] == '/')
        combined = target;
    else
        combined = kp::ExtractFilePath(kp::NormalizeSeparators(currentPage)) + target;
    bool escaped = false;
    std::string page = NormalizeSegments(combined, escaped);
    return escaped ? std::string() : page;
}

void ClampHelpPopupPosition(int& x, int& y, int screenWidth, int screenHeight)
{
    // The lower bound is applied last and so wins: on a screen 400 wide, x = 300 becomes 150 and
    // then 250.
    x = std::max(250, std::min(x, screenWidth - 250));
    y = std::max(200, std::min(y, screenHeight - 200));
}

void PlaceHelpPopup(int x, int y, int width, int height, int screenWidth, int screenHeight, int& left, int& top)
{
    // For x = 750, width 600 and a screen 1000 wide, centring gives 450, which is pulled back to
    // 400.
    left = std::max(0, std::min(x - width / 2, screenWidth - width));
    top = std::max(0, std::min(y, screenHeight - height));
}
