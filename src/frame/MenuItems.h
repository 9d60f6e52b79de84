// The image window's menu items: connecting command groups, and the bold
// default mark that shows the user the next step of the measuring road.
#pragma once
#include <initializer_list>

class QAction;
class TFormBildausschnitt;

struct TWindowCommand {
    const char* name; // the item's object name
    void (TFormBildausschnitt::*handler)();
};
// Enables each named item of the window and runs its handler, guarded, when
// it is chosen; a hidden item stays hidden.
void WireWindowCommands(TFormBildausschnitt& w, std::initializer_list<TWindowCommand> commands);

// Sets or clears the mark in every menu that holds the item. The item's own
// font is made bold too, so the menu measures the bold caption and never cuts it.
void SetDefaultMark(QAction* item, bool on);
// The same for the window's item of that object name; nothing when there is none.
void SetDefaultMark(TFormBildausschnitt& w, const char* name, bool on);
