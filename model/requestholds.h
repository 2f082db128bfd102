#pragma once

#include <functional>

// The words and translations that posted translate requests name. The engine reads such an
// object on its worker and writes the answer back to it until the request is done, so
// whoever drops one (an editing form, the page, its document) hands it to Discard: it goes at
// once when no request names it, else on the GUI thread once the last such request is done.
// Objects are compared by address only.
class RequestHolds
{
public:
    static void Hold(const void *object);
    // The request that named the object is done; a discarded object goes with the last one.
    static void Release(const void *object);
    // True while a request naming the object is not done.
    static bool Pending(const void *object);
    // Runs deleter now, or after the last request naming the object is done.
    static void Discard(const void *object, std::function<void()> deleter);
};
