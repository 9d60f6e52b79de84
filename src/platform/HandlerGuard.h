// The boundary of an event handler: an exception that reaches it is shown with
// its own text in an error box and ends the handler; nothing escapes into the
// event loop.
#pragma once
#include "platform/Dialogs.h"

#include <exception>
#include <utility>

namespace kp {

void ShowException(const std::exception& e);
void ShowUnknownException();

template <class F>
bool Guarded(F&& f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowUnknownException();
    }
    return false;
}

} // namespace kp
