// The pixel size of a JPEG, PNG or WebP picture, read from its header
// alone. A picture of a few hundred KB can say 20000 × 20000 pixels, and the
// web view decodes every picture it shows to its full size (several bytes a
// pixel): the size is what a picture costs in memory, not its bytes. Read as
// the decoders read it, so a header this reader cannot find is one they
// cannot decode either:
//   PNG: the IHDR chunk, which must come first;
//   JPEG: the first start-of-frame marker (SOF0 to SOF15 but DHT, JPG and
//         DAC), segments skipped by their length, stray bytes between them
//         skipped up to the next 0xFF as libjpeg does;
//   WebP: the first chunk, VP8 (lossy), VP8L (lossless) or VP8X (extended,
//         whose canvas is the size of every frame).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct PixelSize {
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t pixels() const { return uint64_t{width} * height; }
    bool operator==(PixelSize const&) const = default;
};

namespace limits {
// A 50-megapixel phone's photo (8160 × 6120, 8192 × 6144) passes; a
// picture above it is refused when it is chosen and never decoded when one
// is already stored.
inline constexpr uint64_t picture_max_megapixels = 52;
inline constexpr uint64_t picture_max_pixels = picture_max_megapixels * 1'000'000;
}

// The size the header gives, or none when the bytes carry no readable one.
std::optional<PixelSize> picture_pixel_size(std::span<uint8_t const> bytes);

// True when the header gives a size above limits::picture_max_pixels.
bool picture_too_large(std::span<uint8_t const> bytes);

// "{width} × {height}", for the messages.
std::string pixel_size_text(PixelSize size);
