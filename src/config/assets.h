// The embedded page: every file of the page's build, Brotli-compressed into
// a table at build time, and the rules by which a request of the web view
// becomes a response. Nothing here reads the disk or the network.
#pragma once

#include "lib/error.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct EmbeddedAsset {
    std::string_view key;  // "/index.html", "/assets/index-….js"
    unsigned char const* compressed;
    size_t compressed_size;
    size_t size;  // decompressed, for the build's report only
};

struct PageScriptHashes {
    std::string_view key;
    std::span<std::string_view const> hashes;
};

struct EmbeddedAssetTable {
    std::span<EmbeddedAsset const> assets;  // sorted by key
    std::span<std::string_view const> global_script_hashes;
    std::span<PageScriptHashes const> page_hashes;
};

// The asset scheme's origin: the page's own origin, 'self' in its policy.
inline constexpr std::string_view asset_scheme = "velm";
inline constexpr std::string_view asset_origin = "velm://localhost";

class AssetSource {
public:
    explicit AssetSource(EmbeddedAssetTable table) : m_table(table) {}

    // Decompressed anew on every call; a stream that does not decode counts as absent.
    std::optional<std::vector<unsigned char>> asset_get(std::string_view key) const;
    // The global script hashes, then the page's own.
    std::vector<std::string> asset_script_hashes(std::string_view key) const;
    std::span<EmbeddedAsset const> list() const { return m_table.assets; }

private:
    EmbeddedAssetTable m_table;
};

struct ResolvedAsset {
    std::vector<unsigned char> bytes;
    std::string mime_type;
    std::optional<std::string> policy;  // the Content-Security-Policy of a page
};

struct AssetResponse {
    int status;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<unsigned char> body;
};

std::string asset_key_from_path(std::string_view path);
std::string asset_mime_type(std::span<unsigned char const> bytes, std::string_view path);
Result<ResolvedAsset> resolve_asset(AssetSource const& source, std::string_view policy, std::string_view path);
AssetResponse serve_app_asset(AssetSource const& source, std::string_view policy, std::string_view url);

// The policy with the page's script hashes added to script-src.
std::string policy_with_hashes(std::string_view policy, std::span<std::string const> script_hashes);

// The page's table, generated from its build output by tools/embed-assets;
// linked into the program only (the tests build their own tables).
EmbeddedAssetTable embedded_asset_table();
