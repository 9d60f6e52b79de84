// What a help request means, without the viewer: the page or pop-up text of a
// help context number, where a help path's file lies, which page it names, and
// where a pop-up may stand on the screen.
#pragma once
#include <string>

// Help paths are the help file's path relative to the program folder, "::/",
// then the page: "help\mordah.chm::/view1.html".
extern const char* const HelpMainPage;     // the frame's "Help"
extern const char* const HelpBlinkPage;    // "Help" of the image window's "Image List"
extern const char* const HelpAstromPage;   // "Help" of the image window's "Astrometry"
extern const char* const HelpFileInfoPage; // the file-information window's "Help"

struct THelpAction {
    enum Kind { Topic, Popup } kind = Topic;
    std::string text; // the help path of a topic, or the pop-up's text
};

// The action of a help context number; numbers without their own entry open
// the astrometry page.
THelpAction HelpForContext(int context);

struct THelpLocation {
    std::string file; // absolute path of the help file, '/' separated, ".." resolved
    std::string page; // the page inside it, without the leading '/' ("view1.html")
};

// Splits a help path and resolves its file against programFolder (which ends
// in '/'). A path without "::" names no page.
THelpLocation ResolveHelpPath(const std::string& programFolder, const std::string& helpPath);

// A link inside a page, relative to the page it stands on, as a page name of
// the same help file ("sub/a.htm" + "../b.htm#x" gives "b.htm"); a link to a
// page that would leave the file gives "".
std::string ResolveHelpLink(const std::string& currentPage, const std::string& link);

// The pop-up's place for a cursor position on a screen of the given size: x
// within 250 ... width - 250, y within 200 ... height - 200; on a screen too
// small for both bounds the lower one holds.
void ClampHelpPopupPosition(int& x, int& y, int screenWidth, int screenHeight);

// The top-left corner of a pop-up of the given size shown at a clamped
// position: centred under it, then moved as little as it takes to lie wholly
// on the screen; a pop-up larger than the screen keeps its left and top edges
// on it.
void PlaceHelpPopup(int x, int y, int width, int height, int screenWidth, int screenHeight, int& left, int& top);
