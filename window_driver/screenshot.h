// Pixels of a window, a framebuffer or a PNG, and their colours compared within a tolerance.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// True when every channel of a and b differs by at most within.
bool near(Rgb a, Rgb b, int within);
std::ostream& operator<<(std::ostream& out, Rgb colour);

// A window's pixels, row 0 at the top, as the window shows them.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    Rgb at(int x, int y) const;
    // Share of the pixels in the rectangle whose colour lies within tolerance of colour.
    double shareNear(int x0, int y0, int x1, int y1, Rgb colour, int tolerance) const;
    bool savePng(const std::string& path) const;
};

// The colours of the rectangle, the commonest first, each with its share, as
// "(51, 76, 76) 97%, (255, 0, 0) 3%": at most three, then how many more there are.
std::string commonColours(const Screenshot& shot, int x0, int y0, int x1, int y1);

// The PNG at path in three channels (grey spread to all three, alpha dropped), row 0 at the top
// unless flipImagesOnLoad has turned the decoder's flip on in this process; 0 x 0 with no pixels
// when the file cannot be read or decoded.
Screenshot readPng(const std::string& path);
