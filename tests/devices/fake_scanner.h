// The scanner object of the fake scanner modules. It notifies its subscriber through a
// call window ("kvxDummyWnd", made through the program's message-target system) from a
// thread of its own: each start of capturing posts, in this order,
//   progress 3, status 5, an image of 4 x 2 pixels (0, 1, ... 7) with a pending wait
//   without time-out (it waits until the image is delivered), then progress 4 and
//   status 6,
// so that the last two arrive after the wait finished and reach no subscriber.
// Opening a device whose id begins with "unopenable" fails with 0x80004005.
#pragma once

#include "devices/ScannerModule.h"

namespace fake {

constexpr ScanHResult openFailure = static_cast<ScanHResult>(0x80004005u);

// No exception leaves an export or a slot.
template <typename Body>
ScanHResult guarded(Body body) noexcept
{
    try {
        return body();
    } catch (...) {
        return SCAN_E_UNEXPECTED;
    }
}

// A new scanner object, or NULL when no call window can be made.
ScannerImpl* createScanner();

} // namespace fake
