// The one compiled-in record from which the shell builds the program: its
// identity, the window, the page's security policy, the self-update
// settings, the grant table and the embedded page. Built once at start-up,
// read-only afterwards. Nothing in it comes from a file or the command line.
#pragma once

#include "config/assets.h"
#include "config/grants.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct WindowDescription {
    std::string label = "main";
    std::string url = "index.html";
    std::string title;
    int width = 0, height = 0;          // client area, logical pixels
    int min_width = 0, min_height = 0;
    std::optional<int> max_width, max_height;  // not set
};

struct SemanticVersion {
    uint64_t major = 0, minor = 0, patch = 0;
    std::string pre_release, build;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

inline constexpr int window_icon_size = 16;

struct AppDescription {
    std::string product_name;
    std::string version;
    std::string identifier;
    WindowDescription window;
    std::string release_policy;
    std::string development_policy;
    std::string development_url;
    std::string frontend_dist;
    std::array<std::string_view, 5> bundle_icons;
    std::string updater_settings;  // JSON object text: {"updater": {...}}
    PackageInfo package;
    std::array<unsigned char, window_icon_size * window_icon_size * 4> window_icon;  // RGBA
    std::span<GrantEntry const> grants;
    AssetSource assets;
};

// The running version: major.minor.patch, then "-pre" and "+build" when set.
std::string version_text(SemanticVersion const& version);

AppDescription build_app_context(EmbeddedAssetTable assets);

inline constexpr std::string_view command_channel_origin = "http://ipc.localhost";
// The page's byte-carrying calls come as request bodies to this scheme
// (the policy's "ipc:"), at "ipc://localhost/<name>".
inline constexpr std::string_view command_channel_scheme = "ipc";
