#include "platform/HandlerGuard.h"

namespace kp {

void ShowException(const std::exception& e)
{
    // The exception's own text is the message: it says what went wrong in the user's terms.
    dialogs().MessageBox(e.what(), "Kestrava", TButtons::OK, TIcon::Error);
}

void ShowUnknownException()
{
    dialogs().MessageBox("An unknown error ended this command", "Kestrava", TButtons::OK, TIcon::Error);
}

} // namespace kp
