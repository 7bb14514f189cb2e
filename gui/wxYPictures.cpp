/*
 * Builds two hand cursors and a logo from XPM text compiled into the program, so no picture file
 * has to be found at run time. Both cursors pass through cursorOf, which goes by way of a wxImage
 * because the hot spot is attached there; the logo needs none and becomes a bitmap directly. Every
 * call makes a new object from the constant arrays, and the toolkit must be initialised before the
 * first one.
 */
#include "gui/wxYPictures.h"

namespace Yarvelle::Gui {

namespace {

// 16 x 16, three colours: transparent, black outline, white fill.
const char* const openHand[] = {
    "16 16 3 1",
    "  c None",
    "# c #000000",
    ". c #FFFFFF",
    "       ##       ",
    "   ## #..###    ",
    "  #..##..#..#   ",
    "  #..##..#..# # ",
    "   #..#..#..##.#",
    "   #..#..#..#..#",
    " ## #.......#..#",
    "#..##..........#",
    "#...#.........# ",
    " #............# ",
    "  #...........# ",
    "  #..........#  ",
    "   #.........#  ",
    "    #.......#   ",
    "     #......#   ",
    "     #......#   ",
};

// The last six rows equal those of openHand and both cursors use the same hot spot, so the palm
// stays in place when one replaces the other.
const char* const closedHand[] = {
    "16 16 3 1",
    "  c None",
    "# c #000000",
    ". c #FFFFFF",
    "                ",
    "                ",
    "                ",
    "                ",
    "    ## ## ##    ",
    "   #..#..#..##  ",
    "   #.........#.#",
    "    #..........#",
    "   ##..........#",
    "  #............#",
    "  #...........# ",
    "  #..........#  ",
    "   #.........#  ",
    "    #.......#   ",
    "     #......#   ",
    "     #......#   ",
};

// 32 x 32: an open eye with a blue iris.
const char* const eyeLogo[] = {
    "32 32 4 1",
    "  c None",
    "# c #1F2F4F",
    ". c #FFFFFF",
    "o c #3F7FBF",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "            ########            ",
    "          ############          ",
    "        ###..........###        ",
    "       ###............###       ",
    "      ##....oooooooo....##      ",
    "     ##....oooooooooo....##     ",
    "    ##....oooooooooooo....##    ",
    "   ##....oooooooooooooo....##   ",
    "   #.....ooooo####ooooo.....#   ",
    "  #......oooo######oooo......#  ",
    " #.......oooo######oooo.......# ",
    " #.......oooo######oooo.......# ",
    "  #......oooo######oooo......#  ",
    "   #.....ooooo####ooooo.....#   ",
    "   ##....oooooooooooooo....##   ",
    "    ##....oooooooooooo....##    ",
    "     ##....oooooooooo....##     ",
    "      ##....oooooooo....##      ",
    "       ###............###       ",
    "        ###..........###        ",
    "          ############          ",
    "            ########            ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// A cursor from a picture, with its hot spot at (x, y).
wxCursor cursorOf(const char* const* picture, int x, int y)
{
    // The XPM header gives width, height, colour count and characters per pixel: after "16 16 3 1"
    // come three colour lines and sixteen rows of sixteen characters. The None colour becomes the
    // image's mask, and so the transparent part of the cursor.
    wxImage image(picture);
    // Both options must be set before the cursor is made, because the wxCursor constructor reads
    // them from the image.
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, x);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, y);
    return wxCursor(image);
}

} // namespace

// Hot spots count from the top left pixel, so (8, 8) falls on a white pixel of the palm in both
// pictures.
wxCursor OpenHandCursor() { return cursorOf(openHand, 8, 8); }
wxCursor ClosedHandCursor() { return cursorOf(closedHand, 8, 8); }
wxBitmap LogoBitmap() { return wxBitmap(eyeLogo); }

} // namespace Yarvelle::Gui
