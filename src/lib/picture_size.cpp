#include "lib/picture_size.h"

namespace {

uint32_t be16(std::span<uint8_t const> b, size_t at) { return uint32_t{b[at]} << 8 | b[at + 1]; }
uint32_t be32(std::span<uint8_t const> b, size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }
uint32_t le16(std::span<uint8_t const> b, size_t at) { return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8; }
uint32_t le24(std::span<uint8_t const> b, size_t at) { return le16(b, at) | uint32_t{b[at + 2]} << 16; }
uint32_t le32(std::span<uint8_t const> b, size_t at) { return le24(b, at) | uint32_t{b[at + 3]} << 24; }

std::optional<PixelSize> sized(uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0)
        return std::nullopt;
    return PixelSize{width, height};
}

bool matches(std::span<uint8_t const> b, size_t at, std::string_view text)
{
    if (b.size() < at + text.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (b[at + i] != static_cast<uint8_t>(text[i]))
            return false;
    return true;
}

std::optional<PixelSize> png_size(std::span<uint8_t const> b)
{
    // Signature (8), then the first chunk: length 13, "IHDR", width, height.
    if (b.size() < 24 || be32(b, 8) != 13 || !matches(b, 12, "IHDR"))
        return std::nullopt;
    return sized(be32(b, 16), be32(b, 20));
}

bool is_start_of_frame(uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<PixelSize> jpeg_size(std::span<uint8_t const> b)
{
    size_t at = 2;  // after SOI
    while (at < b.size()) {
        while (at < b.size() && b[at] != 0xFF)  // stray bytes, skipped as the decoder does
            ++at;
        while (at < b.size() && b[at] == 0xFF)  // fill bytes
            ++at;
        if (at >= b.size())
            return std::nullopt;
        uint8_t const marker = b[at++];
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;  // no segment follows
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            return std::nullopt;  // no frame before the data: nothing to decode
        if (at + 2 > b.size())
            return std::nullopt;
        uint32_t const length = be16(b, at);
        if (length < 2)
            return std::nullopt;
        if (is_start_of_frame(marker)) {
            // Length, precision, height, width.
            if (length < 7 || at + 7 > b.size())
                return std::nullopt;
            return sized(be16(b, at + 5), be16(b, at + 3));
        }
        at += length;
    }
    return std::nullopt;
}

std::optional<PixelSize> webp_size(std::span<uint8_t const> b)
{
    // "RIFF", size, "WEBP", then the first chunk's name and size; its data at 20.
    if (matches(b, 12, "VP8 ")) {
        // A key frame: three bytes of frame tag (bit 0 clear), the start
        // code 9D 01 2A, then 14 bits of width and of height.
        if (b.size() < 30 || (b[20] & 1) != 0 || b[23] != 0x9D || b[24] != 0x01 || b[25] != 0x2A)
            return std::nullopt;
        return sized(le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF);
    }
    if (matches(b, 12, "VP8L")) {
        // The signature 0x2F, then 14 bits of width − 1 and of height − 1.
        if (b.size() < 25 || b[20] != 0x2F)
            return std::nullopt;
        uint32_t const bits = le32(b, 21);
        return sized((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (matches(b, 12, "VP8X")) {
        // Flags (4 bytes), then 24 bits of canvas width − 1 and of height − 1.
        if (b.size() < 30)
            return std::nullopt;
        return sized(le24(b, 24) + 1, le24(b, 27) + 1);
    }
    return std::nullopt;
}

}

std::optional<PixelSize> picture_pixel_size(std::span<uint8_t const> bytes)
{
    if (matches(bytes, 0, "\x89PNG\r\n\x1a\n"))
        return png_size(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return jpeg_size(bytes);
    if (matches(bytes, 0, "RIFF") && matches(bytes, 8, "WEBP"))
        return webp_size(bytes);
    return std::nullopt;
}

bool picture_too_large(std::span<uint8_t const> bytes)
{
    auto size = picture_pixel_size(bytes);
    return size && size->pixels() > limits::picture_max_pixels;
}

std::string pixel_size_text(PixelSize size)
{
    return std::to_string(size.width) + " × " + std::to_string(size.height);
}
