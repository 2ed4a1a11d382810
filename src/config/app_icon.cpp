#include "config/app_icon.h"

#include <algorithm>
#include <cmath>

namespace {

// The drawing, in units of a 256 × 256 canvas.
constexpr double canvas = 256;
constexpr double corner_radius = 56;
struct Point {
    double x, y;
};
// The "V", clockwise from its top left.
constexpr std::array<Point, 7> letter = {{{64, 64}, {100, 64}, {128, 150}, {156, 64}, {192, 64}, {146, 192}, {110, 192}}};
constexpr std::array<unsigned char, 3> tile_rgb = {0x08, 0x7a, 0x50};  // the page's --color-primary

bool inside_tile(double x, double y)
{
    if (x < 0 || y < 0 || x >= canvas || y >= canvas)
        return false;
    double const cx = std::clamp(x, corner_radius, canvas - corner_radius);
    double const cy = std::clamp(y, corner_radius, canvas - corner_radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= corner_radius * corner_radius;
}

// Even-odd rule over the outline.
bool inside_letter(double x, double y)
{
    bool inside = false;
    for (size_t i = 0, j = letter.size() - 1; i < letter.size(); j = i++) {
        Point const a = letter[i], b = letter[j];
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

// How far the point lies from the tile's outline (negative inside).
double tile_distance(double x, double y)
{
    double const half = canvas / 2 - corner_radius;
    double const qx = std::abs(x - canvas / 2) - half, qy = std::abs(y - canvas / 2) - half;
    double const ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - corner_radius;
}

// The square of how far the point lies from the letter's outline, either side.
double letter_distance_squared(double x, double y)
{
    double nearest = canvas * canvas;
    for (size_t i = 0, j = letter.size() - 1; i < letter.size(); j = i++) {
        Point const a = letter[j], b = letter[i];
        double const dx = b.x - a.x, dy = b.y - a.y;
        double const t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        double const ex = x - a.x - t * dx, ey = y - a.y - t * dy;
        nearest = std::min(nearest, ex * ex + ey * ey);
    }
    return nearest;
}

std::string number(double value)
{
    // Whole units only: no locale's decimal mark can enter the document.
    return std::to_string(static_cast<long>(std::lround(value)));
}

std::string colour(std::array<unsigned char, 3> rgb)
{
    constexpr char digits[] = "0123456789abcdef";
    std::string text = "#";
    for (unsigned char c : rgb)
        text += {digits[c >> 4], digits[c & 15]};
    return text;
}

}  // namespace

std::vector<unsigned char> draw_app_icon(int size)
{
    std::vector<unsigned char> pixels(size_t(size) * size_t(size) * 4);
    double const pixel = canvas / size;
    // Samples per pixel along each axis: about the same work at every size.
    int const grid = std::clamp(512 / size, 4, 16);
    int const samples = grid * grid;
    // A pixel whose centre lies farther from an outline than half the
    // pixel's diagonal lies wholly on one side of it: only the pixels along
    // the outlines are sampled.
    double const reach = pixel * std::sqrt(0.5);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double const cx = (px + 0.5) * pixel, cy = (py + 0.5) * pixel;
            double const from_tile = tile_distance(cx, cy);
            if (from_tile > reach)
                continue;  // transparent black
            int tile = 0, white = 0;  // samples inside the tile, and inside the letter too
            if (from_tile < -reach && letter_distance_squared(cx, cy) > reach * reach) {
                tile = samples;
                white = inside_letter(cx, cy) ? samples : 0;
            } else {
                for (int sy = 0; sy < grid; ++sy) {
                    for (int sx = 0; sx < grid; ++sx) {
                        double const x = (px + (sx + 0.5) / grid) * pixel, y = (py + (sy + 0.5) / grid) * pixel;
                        if (inside_tile(x, y)) {
                            ++tile;
                            white += inside_letter(x, y);
                        }
                    }
                }
                if (tile == 0)
                    continue;
            }
            unsigned char* p = &pixels[(size_t(py) * size + px) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<unsigned char>((tile_rgb[c] * (tile - white) + 255 * white + tile / 2) / tile);
            p[3] = static_cast<unsigned char>((255 * tile + samples / 2) / samples);
        }
    }
    return pixels;
}

std::string app_icon_svg()
{
    std::string path = "M";
    for (size_t i = 0; i < letter.size(); ++i)
        path += (i ? " " : "") + number(letter[i].x) + " " + number(letter[i].y);
    path += "Z";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(canvas) + "\" height=\"" + number(canvas) + "\" viewBox=\"0 0 "
        + number(canvas) + " " + number(canvas) + "\">\n"
        + "  <rect width=\"" + number(canvas) + "\" height=\"" + number(canvas) + "\" rx=\"" + number(corner_radius) + "\" fill=\""
        + colour(tile_rgb) + "\"/>\n"
        + "  <path d=\"" + path + "\" fill=\"" + colour({255, 255, 255}) + "\"/>\n"
        + "</svg>\n";
}
