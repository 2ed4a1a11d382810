/*
 * Turns a web view's URL into a response from the embedded table. serve_app_asset strips the URL
 * to a path, resolve_asset tries a few keys for it, and AssetSource finds and decompresses the
 * bytes. The type then comes from the bytes or the extension, and a page also gets its policy with
 * the script hashes merged in. The source holds only views of the table and changes nothing, so
 * calls share no mutable state. Lookup is a binary search, so it relies on the table's key order.
 */
#include "config/assets.h"

#include "lib/text.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstring>

using namespace std::literals;

namespace {

// The size test comes first because the subtraction would wrap round for a text shorter than the
// tail.
bool ends_with(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A '%' without two hex digits after it stays as it stands, so "100%" is unchanged while "%C3%A9"
// becomes the two bytes of "é". A '+' is not turned into a space.
std::string percent_decode(std::string_view text)
{
    std::string raw;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                raw += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        raw += text[i];
    }
    // Checked only once the whole text is decoded, since one character may be spread over several
    // escapes.
    return to_valid_utf8(raw);
}

bool starts_with_bytes(std::span<unsigned char const> bytes, std::string_view prefix, size_t offset = 0)
{
    return bytes.size() >= offset + prefix.size()
        && std::memcmp(bytes.data() + offset, prefix.data(), prefix.size()) == 0;
}

// Leading signatures of the formats a page build can hold; none gives "".
std::string sniff_mime_type(std::span<unsigned char const> bytes)
{
    // The offset is for containers that open with a size or an outer tag: "WEBP" stands at byte 8,
    // after "RIFF" and a four-byte length, so at least 12 bytes are needed to match.
    struct Signature { std::string_view magic; size_t offset; char const* type; };
    // The sv suffix keeps the zero bytes inside a signature; a plain C string would end at the
    // first one and "\x00\x00\x01\x00" would match everything. The first match in the list wins.
    static constexpr std::array signatures = {
        Signature{"\x89PNG\r\n\x1a\n"sv, 0, "image/png"},
        Signature{"\xFF\xD8\xFF"sv, 0, "image/jpeg"},
        Signature{"GIF87a"sv, 0, "image/gif"},
        Signature{"GIF89a"sv, 0, "image/gif"},
        Signature{"WEBP"sv, 8, "image/webp"},
        Signature{"BM"sv, 0, "image/bmp"},
        Signature{"\x00\x00\x01\x00"sv, 0, "image/x-icon"},
        Signature{"wOFF"sv, 0, "application/font-woff"},
        Signature{"wOF2"sv, 0, "application/font-woff"},
        Signature{"OTTO"sv, 0, "application/font-sfnt"},
        Signature{"\x00\x01\x00\x00\x00"sv, 0, "application/font-sfnt"},
        Signature{"%PDF-"sv, 0, "application/pdf"},
        Signature{"PK\x03\x04"sv, 0, "application/zip"},
        Signature{"\x1F\x8B"sv, 0, "application/gzip"},
        Signature{"OggS"sv, 0, "audio/ogg"},
        Signature{"ID3"sv, 0, "audio/mpeg"},
        Signature{"fLaC"sv, 0, "audio/x-flac"},
        Signature{"WAVE"sv, 8, "audio/x-wav"},
        Signature{"ftyp"sv, 4, "video/mp4"},
        Signature{"\x1A\x45\xDF\xA3"sv, 0, "video/webm"},
        Signature{"\x00\x61\x73\x6D"sv, 0, "application/wasm"},
    };
    for (auto const& s : signatures)
        if (starts_with_bytes(bytes, s.magic, s.offset))
            return s.type;

    // An HTML document: its doctype or a leading element, after white space.
    size_t i = 0;
    // A UTF-8 byte order mark may precede the white space. Since i becomes 3 only if those bytes
    // exist, it never passes the end and the subtraction below cannot wrap.
    if (starts_with_bytes(bytes, "\xEF\xBB\xBF"))
        i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r'))
        ++i;
    // Only the document's bytes are lowered before comparing, so a new entry must be written in
    // lower case.
    static constexpr std::array<std::string_view, 6> html_starts = {"<!doctype html", "<html", "<head", "<body", "<!--", "<script"};
    for (std::string_view start : html_starts) {
        if (bytes.size() - i < start.size())
            continue;
        bool same = true;
        for (size_t k = 0; k < start.size() && same; ++k)
            same = std::tolower(bytes[i + k]) == start[k];
        if (same)
            return "text/html";
    }
    return "";
}

}  // namespace

std::optional<std::vector<unsigned char>> AssetSource::asset_get(std::string_view key) const
{
    auto assets = m_table.assets;
    // Finds the first key not less than the wanted one, which for an absent key is its neighbour
    // or the end; hence both tests after it.
    auto found = std::lower_bound(assets.begin(), assets.end(), key,
        [](EmbeddedAsset const& a, std::string_view k) { return a.key < k; });
    if (found == assets.end() || found->key != key)
        return std::nullopt;

    constexpr size_t step = 4096;
    std::vector<unsigned char> out;
    // Only a starting size: the output is usually larger than the compressed data and the vector
    // grows as needed.
    out.reserve(found->compressed_size);
    BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!decoder)
        return std::nullopt;
    size_t fed = 0;
    size_t available_in = 0;
    uint8_t const* next_in = found->compressed;
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
    unsigned char chunk[step];
    while (true) {
        // New input is handed over only when the decoder asks for it. If it stopped because the
        // chunk was full, next_in and available_in keep their places and just the output starts
        // afresh. A stream of 10000 bytes is fed as 4096, 4096 and 1808.
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
            if (fed == found->compressed_size)
                break;  // truncated stream
            size_t take = std::min(step, found->compressed_size - fed);
            next_in = found->compressed + fed;
            available_in = take;
            fed += take;
        }
        size_t available_out = step;
        uint8_t* next_out = chunk;
        result = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out, &next_out, nullptr);
        // available_out now holds the unused room, so the difference is what this round wrote,
        // possibly nothing.
        out.insert(out.end(), chunk, chunk + (step - available_out));
        if (result == BROTLI_DECODER_RESULT_SUCCESS || result == BROTLI_DECODER_RESULT_ERROR)
            break;
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && available_in != 0)
            break;  // cannot happen: the decoder drains its input first
    }
    // Each break of the loop arrives here, so the decoder is freed before the verdict, which needs
    // only the local variables. A truncated stream still has the result "needs more input" and is
    // refused.
    BrotliDecoderDestroyInstance(decoder);
    // Bytes after the end of the stream make it invalid too.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0 || fed != found->compressed_size)
        return std::nullopt;
    return out;
}

std::vector<std::string> AssetSource::asset_script_hashes(std::string_view key) const
{
    // Copied into owned strings because the table holds views. A key without an entry of its own
    // gets just the global hashes.
    std::vector<std::string> hashes(m_table.global_script_hashes.begin(), m_table.global_script_hashes.end());
    for (auto const& page : m_table.page_hashes)
        if (page.key == key)
            hashes.insert(hashes.end(), page.hashes.begin(), page.hashes.end());
    return hashes;
}

// Brings a path to the form of the table's keys: one leading slash, single separators, no "."
// segments. "a//b\.\c/" becomes "/a/b/c", and an empty path becomes "/". A ".." is kept as an
// ordinary segment, since keys are compared and not walked.
std::string asset_key_from_path(std::string_view path)
{
    std::string key;
    size_t start = 0;
    // The bound includes path.size(), so an empty path or a trailing slash gives one last empty
    // segment, which is skipped.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (!segment.empty() && segment != ".") {
            key += '/';
            key += segment;
        }
        start = end + 1;
    }
    return key.empty() ? "/" : key;
}

std::string asset_mime_type(std::span<unsigned char const> bytes, std::string_view path)
{
    // An SVG may begin with a comment, and "<!--" would be taken for HTML, so its extension
    // decides instead.
    if (!ends_with(path, ".svg")) {
        std::string sniffed = sniff_mime_type(bytes);
        if (!sniffed.empty() && sniffed != "text/plain")
            return sniffed;
    }
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return "text/html";
    // The comparison is exact, so "CSS" is not "css" and falls through to text/html, as an unknown
    // extension does.
    std::string_view extension = path.substr(dot + 1);
    struct Entry { std::string_view extension; char const* type; };
    static constexpr std::array<Entry, 16> by_extension = {{
        {"css", "text/css"}, {"less", "text/css"}, {"sass", "text/css"}, {"styl", "text/css"},
        {"csv", "text/csv"}, {"html", "text/html"}, {"ico", "image/vnd.microsoft.icon"},
        {"js", "text/javascript"}, {"mjs", "text/javascript"}, {"json", "application/json"},
        {"jsonld", "application/ld+json"}, {"mp4", "video/mp4"}, {"bin", "application/octet-stream"},
        {"rtf", "application/rtf"}, {"svg", "image/svg+xml"}, {"txt", "text/plain"},
    }};
    for (auto const& e : by_extension)
        if (e.extension == extension)
            return e.type;
    return "text/html";
}

// Splits the policy into directives, extends script-src and joins them again with "; ".
// "default-src 'self'" with the hash 'sha256-x' becomes "default-src 'self'; script-src 'self'
// 'sha256-x'". Hashes go in as given, so they must carry their quotes. Without hashes only the
// spacing is normalised.
std::string policy_with_hashes(std::string_view policy, std::span<std::string const> script_hashes)
{
    struct Directive { std::string name; std::vector<std::string> sources; };
    std::vector<Directive> directives;
    size_t start = 0;
    while (start <= policy.size()) {
        size_t end = policy.find(';', start);
        if (end == std::string_view::npos)
            end = policy.size();
        std::string_view text = policy.substr(start, end - start);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
        if (!text.empty()) {
            Directive d;
            size_t p = 0;
            bool first = true;
            while (p <= text.size()) {
                size_t q = text.find(' ', p);
                if (q == std::string_view::npos)
                    q = text.size();
                std::string piece(text.substr(p, q - p));
                // The text is trimmed, so its first piece is the name; empty pieces come from
                // repeated spaces and are dropped.
                if (first) d.name = piece; else if (!piece.empty()) d.sources.push_back(piece);
                first = false;
                p = q + 1;
            }
            directives.push_back(std::move(d));
        }
        start = end + 1;
    }
    if (!script_hashes.empty()) {
        auto found = std::find_if(directives.begin(), directives.end(), [](Directive const& d) { return d.name == "script-src"; });
        if (found == directives.end()) {
            directives.push_back({"script-src", {}});
            // The push may have moved the elements, so the iterator is taken anew.
            found = directives.end() - 1;
        }
        // A script-src replaces default-src for scripts, so a new one holding hashes alone would
        // stop the page from loading its own script files.
        if (std::find(found->sources.begin(), found->sources.end(), "'self'") == found->sources.end())
            found->sources.push_back("'self'");
        found->sources.insert(found->sources.end(), script_hashes.begin(), script_hashes.end());
    }
    // The page has no style hashes, so style-src stays as it is.
    std::string out;
    for (auto const& d : directives) {
        if (!out.empty())
            out += "; ";
        out += d.name;
        for (auto const& s : d.sources) {
            out += ' ';
            out += s;
        }
    }
    return out;
}

// A path such as "/orders/" is tried as "/orders", "/orders.html", "/orders/index.html" and at
// last "/index.html". An unknown path therefore receives the start page, and the error arises only
// if that cannot be read either.
Result<ResolvedAsset> resolve_asset(AssetSource const& source, std::string_view policy, std::string_view request_path)
{
    std::string_view trimmed = request_path;
    if (!trimmed.empty() && trimmed.back() == '/')
        trimmed.remove_suffix(1);
    std::string path = percent_decode(trimmed);
    if (path.empty())
        path = "index.html";
    else if (path.front() == '/')
        path.erase(0, 1);

    std::string const candidates[] = {
        asset_key_from_path(path),
        asset_key_from_path(path + ".html"),
        asset_key_from_path(path + "/index.html"),
        asset_key_from_path("index.html"),
    };
    for (auto const& key : candidates) {
        auto bytes = source.asset_get(key);
        if (!bytes)
            continue;
        ResolvedAsset asset;
        // The type is worked out before the next line moves the bytes away.
        asset.mime_type = asset_mime_type(*bytes, path);
        asset.bytes = std::move(*bytes);
        // Judged by the key that was found, not by the path asked for, so the start page served
        // for "/orders" has its policy and its own hashes.
        if (ends_with(key, ".html") && !policy.empty())
            asset.policy = policy_with_hashes(policy, source.asset_script_hashes(key));
        return asset;
    }
    return internal("asset not found: " + path);
}

AssetResponse serve_app_asset(AssetSource const& source, std::string_view policy, std::string_view url)
{
    // Query and fragment play no part in the lookup. Without either, find_first_of gives npos and
    // the whole URL is kept.
    std::string_view path = url.substr(0, url.find_first_of("?#"));
    if (path.substr(0, asset_origin.size()) == asset_origin)
        path.remove_prefix(asset_origin.size());

    // The status has no default value, so both outcomes below must set it.
    AssetResponse response;
    auto resolved = resolve_asset(source, policy, path);
    if (resolved.is_error()) {
        std::string const& text = resolved.error().message;
        response.status = 500;
        response.headers = {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", std::string(asset_origin)}};
        response.body.assign(text.begin(), text.end());
        return response;
    }
    ResolvedAsset asset = resolved.release_value();
    response.status = 200;
    response.headers = {{"Content-Type", asset.mime_type}, {"Access-Control-Allow-Origin", std::string(asset_origin)}};
    // The header is left out altogether for anything that was resolved without a policy.
    if (asset.policy)
        response.headers.emplace_back("Content-Security-Policy", *asset.policy);
    response.body = std::move(asset.bytes);
    return response;
}
