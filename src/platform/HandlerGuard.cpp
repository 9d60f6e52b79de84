#include "platform/HandlerGuard.h"

namespace kp {

void ShowException(const std::exception& e)
{
    // The class library shows the exception's own text, in an error box.
    dialogs().MessageBox(e.what(), "Kestrava", TButtons::OK, TIcon::Error);
}

void ShowUnknownException()
{
    dialogs().MessageBox("An unknown error ended this command", "Kestrava", TButtons::OK, TIcon::Error);
}

} // namespace kp
