/*
 * Wires a window's menu items by object name and keeps the bold default mark in step between an
 * item's font and the menus that hold it; names that match no item are skipped.
 */
#include "frame/MenuItems.h"

#include "frame/FormBildausschnitt.h"
#include "platform/HandlerGuard.h"

#include <QAction>
#include <QMenu>

void SetDefaultMark(QAction* item, bool on)
{
    if (!item)
        return;
    QFont font = item->font();
    font.setBold(on);
    item->setFont(font);
    for (QObject* o : item->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o)) {
            // Another item may have become the menu's default in the meantime, so clearing touches
            // only a mark that is still this item's.
            if (on)
                m->setDefaultAction(item);
            else if (m->defaultAction() == item)
                m->setDefaultAction(nullptr);
        }
}

void SetDefaultMark(TFormBildausschnitt& w, const char* name, bool on)
{
    SetDefaultMark(w.findChild<QAction*>(QString::fromLatin1(name)), on);
}

void WireWindowCommands(TFormBildausschnitt& w, std::initializer_list<TWindowCommand> commands)
{
    TFormBildausschnitt* window = &w;
    for (const TWindowCommand& c : commands) {
        QAction* a = w.findChild<QAction*>(QString::fromLatin1(c.name));
        if (!a)
            continue;
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, &w,
                         [window, handler = c.handler] { kp::Guarded([&] { (window->*handler)(); }); });
    }
}
