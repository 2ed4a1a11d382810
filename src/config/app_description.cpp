/*
 * Turns fixed values into the forms the shell needs: two policy texts, the updater settings as
 * JSON, the version as text and as numbers, and the icon's pixels. build_app_context gathers them
 * all in one pass through the local helpers, and nothing here is kept between calls. A malformed
 * version constant throws out of it, so no partly filled description is ever returned.
 * version_text goes the other way, from numbers to text, and takes no part in the build.
 */
#include "config/app_description.h"

#include "config/app_icon.h"
#include "config/package_version.h"
#include "contract/json_writer.h"

#include <algorithm>
#include <stdexcept>

namespace {

std::string policy_text(bool development)
{
    // An explicit connect-src replaces the default-src fallback, so the release page cannot fetch
    // even from its own origin. Development adds 'self' and a web socket; the port must match
    // development_url below.
    std::string connect = development
        ? "connect-src 'self' ipc: " + std::string(command_channel_origin) + " ws://localhost:1420"
        : "connect-src ipc: " + std::string(command_channel_origin);
    return "default-src 'self'; object-src 'none'; base-uri 'none'; frame-ancestors 'none'; "
           "img-src 'self' blob: data:; font-src 'self'; style-src 'self' 'unsafe-inline'; "
           "script-src 'self'; "
        + connect;
}

// Takes exactly three dot-separated numbers: "1.12.3" gives 1, 12 and 3, while "1.2" and
// "1.2.3-rc" throw. pre_release and build therefore stay empty.
SemanticVersion parse_version(std::string_view text)
{
    SemanticVersion v;
    uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
    size_t part = 0;
    for (char c : text) {
        if (c == '.') {
            // Throwing at the third dot keeps part within 0 to 2, the valid indexes of parts.
            if (++part == 3)
                throw std::runtime_error("malformed version constant");
        } else if (c >= '0' && c <= '9') {
            *parts[part] = *parts[part] * 10 + static_cast<uint64_t>(c - '0');
        } else {
            throw std::runtime_error("malformed version constant");  // stops the description thread
        }
    }
    if (part != 2)
        throw std::runtime_error("malformed version constant");
    return v;
}

// The program's icon at 16 × 16 (config/app_icon.h).
std::array<unsigned char, window_icon_size * window_icon_size * 4> make_icon()
{
    std::vector<unsigned char> drawn = draw_app_icon(window_icon_size);
    std::array<unsigned char, window_icon_size * window_icon_size * 4> pixels{};
    // The drawing holds 16 × 16 × 4 = 1024 bytes, exactly the array's size; the copy has no other
    // bound.
    std::copy(drawn.begin(), drawn.end(), pixels.begin());
    return pixels;
}

}  // namespace

std::string version_text(SemanticVersion const& version)
{
    std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
    if (!version.pre_release.empty())
        text += "-" + version.pre_release;
    if (!version.build.empty())
        text += "+" + version.build;
    return text;
}

AppDescription build_app_context(EmbeddedAssetTable assets)
{
    // label and url keep their defaults, and no maximum size is set.
    WindowDescription window;
    window.title = "VELM Compact";
    window.width = 1366;
    window.height = 820;
    window.min_width = 1024;
    window.min_height = 768;

    // Both are build settings (VELM_UPDATE_ENDPOINT, VELM_UPDATE_PUBKEY). A
    // build without a key can verify nothing, so its updater refuses every
    // check with an error that names the missing public key.
    JsonWriter endpoint;
    // The writer supplies the quotes and escaping, which is why the template below has none around
    // either value.
    endpoint.text(VELM_UPDATE_ENDPOINT);
    JsonWriter pubkey;
    pubkey.text(VELM_UPDATE_PUBKEY);
    std::string updater = R"({"updater":{"endpoints":[)" + endpoint.release() + R"(],"pubkey":)" + pubkey.release()
        + R"(,"windows":{"installMode":"passive"}}})";

    // Designated initialisers must follow the member order of AppDescription. Both version fields
    // read package_version(), so they cannot drift apart.
    return AppDescription{
        .product_name = "VELM Compact",
        .version = std::string(package_version()),
        .identifier = "com.orvan.velm",
        .window = std::move(window),
        .release_policy = policy_text(false),
        .development_policy = policy_text(true),
        .development_url = "http://localhost:1420/",
        .frontend_dist = "../dist",
        .bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"},
        .updater_settings = std::move(updater),
        .package = PackageInfo{
            .name = "VELM Compact",
            .version = parse_version(package_version()),
            .authors = "you",
            .description = "A small app",
            .package_name = "sample",
        },
        .window_icon = make_icon(),
        .grants = grant_table(),
        .assets = AssetSource(assets),
    };
}
