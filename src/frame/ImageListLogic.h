// The image list window's list handling: entries stand for windows, never for
// positions, so a window that opened or closed since the lists were filled is
// never mistaken for another.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

// An entry's text: the image's path, with " this " for the calling window.
inline std::string ImageListEntryText(const std::string& path, bool isCallingWindow)
{
    return isCallingWindow ? path + " this " : path;
}

template <class T> bool ListContains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Appends each window of chosen that is still open and not yet in list, in order.
template <class T> void AppendMissing(std::vector<T*>& list, const std::vector<T*>& chosen, const std::vector<T*>& open)
{
    for (T* w : chosen)
        if (w && ListContains(open, w) && !ListContains(list, w))
            list.push_back(w);
}

// Removes every window of chosen from list.
template <class T> void RemoveAll(std::vector<T*>& list, const std::vector<T*>& chosen)
{
    list.erase(std::remove_if(list.begin(), list.end(), [&](T* w) { return ListContains(chosen, w); }), list.end());
}
