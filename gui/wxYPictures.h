// The binding's own small pictures, kept in code: the hand cursors of the image view and
// the About box's logo.
#pragma once

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/image.h>

namespace Yarvelle::Gui {

// The image view's cursor, and the one shown while the picture is dragged.
wxCursor OpenHandCursor();
wxCursor ClosedHandCursor();
// The About box's logo, 32 x 32.
wxBitmap LogoBitmap();

} // namespace Yarvelle::Gui
