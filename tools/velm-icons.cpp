// Writes the program's bundle icons into a folder, drawn from
// src/config/app_icon.h: 32x32.png, 128x128.png, 128x128@2x.png (256 × 256)
// and icon.svg. ./dev install puts them into the user's icon theme.
//
//   velm-icons FOLDER
#include "config/app_icon.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool write_png(std::filesystem::path const& path, int size)
{
    // The pixbuf below uses this memory without copying or freeing it, so `pixels` must outlive
    // it. A row is `size * 4` bytes: 128 for the 32-pixel icon.
    std::vector<unsigned char> pixels = draw_app_icon(size);
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4, nullptr, nullptr);
    GError* error = nullptr;
    bool const saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, "compression", "9", nullptr);
    if (!saved) {
        std::fprintf(stderr, "velm-icons: %s: %s\n", path.c_str(), error ? error->message : "not written");
        g_clear_error(&error);
    }
    g_object_unref(pixbuf);
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: velm-icons FOLDER\n", stderr);
        // Wrong usage exits with 2, while failures to write exit with 1.
        return 2;
    }
    std::filesystem::path const folder = argv[1];
    std::error_code error;
    // A folder that already exists is no error, so the icons can be written again over old ones.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "velm-icons: %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    struct Bundle {
        char const* name;
        int size;
    };
    // Stops the build if the sizes change without the names below being adjusted.
    static_assert(bundle_icon_sizes == std::array<int, 3>{32, 128, 256}, "the bundle's file names below");
    for (Bundle bundle : {Bundle{"32x32.png", 32}, Bundle{"128x128.png", 128}, Bundle{"128x128@2x.png", 256}})
        if (!write_png(folder / bundle.name, bundle.size))
            return 1;
    std::ofstream svg(folder / "icon.svg", std::ios::binary);
    svg << app_icon_svg();
    // Flushing brings out write errors while they can still be reported; a failed open shows here
    // too, because the stream stays in its failed state.
    if (!svg.flush()) {
        std::fprintf(stderr, "velm-icons: %s: not written\n", (folder / "icon.svg").c_str());
        return 1;
    }
    return 0;
}
