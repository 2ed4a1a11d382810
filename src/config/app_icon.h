// The program's icon: one drawing (a rounded tile in the page's primary
// colour with a white "V"), from which come the window's icons at every
// size, the default 16 × 16 one of the description included, and the files
// a desktop installs (tools/velm-icons.cpp: the PNGs of the bundle icons and
// the SVG). Drawn, not decoded: nothing is read from a file at run time.
#pragma once

#include <array>
#include <string>
#include <vector>

// The sizes of the bundle icons ("32x32", "128x128", "128x128@2x"), which
// the window is given beside the 16 × 16 default so that no task bar or
// switcher scales a small one up.
inline constexpr std::array<int, 3> bundle_icon_sizes = {32, 128, 256};

// size × size pixels, 8-bit RGBA, not premultiplied, rows top to bottom;
// the edges anti-aliased.
std::vector<unsigned char> draw_app_icon(int size);

// The same drawing as an SVG document.
std::string app_icon_svg();
