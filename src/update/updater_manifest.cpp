/*
 * Reads the release manifest into a ReleaseManifest for one platform, or answers the first thing
 * wrong with it. parse_release_manifest checks each member before copying it, so a returned
 * manifest has a SemVer version, an https address, a size within the cap and a decoded signature
 * text. Whether the signature verifies is not decided here. The whole document is also written out
 * again for the page, through the recursive write_document.
 */
#include "update/updater_manifest.h"

#include "update/updater_fetch.h"
#include "update/updater_minisign.h"
#include "update/semver.h"

#include "contract/json_writer.h"
#include "lib/message_template.h"

#include <nlohmann/json.hpp>

namespace {

// The parsed document written again, compact; members in the reader's
// (sorted) order.
void write_document(nlohmann::json const& value, JsonWriter& out)
{
    switch (value.type()) {
    case nlohmann::json::value_t::object:
        out.begin_object();
        for (auto const& [key, member] : value.items()) {
            out.key_text(key);
            write_document(member, out);
        }
        out.end_object();
        return;
    case nlohmann::json::value_t::array:
        out.begin_array();
        for (auto const& element : value)
            write_document(element, out);
        out.end_array();
        return;
    case nlohmann::json::value_t::string: out.text(value.get_ref<std::string const&>()); return;
    case nlohmann::json::value_t::boolean: out.boolean(value.get<bool>()); return;
    case nlohmann::json::value_t::number_integer: out.integer(value.get<int64_t>()); return;
    // The parser stores whole numbers without a minus sign as unsigned, so a value such as
    // 18446744073709551615, too large for int64_t, is written back unchanged.
    case nlohmann::json::value_t::number_unsigned: out.unsigned_integer(value.get<uint64_t>()); return;
    case nlohmann::json::value_t::number_float: out.floating(value.get<double>()); return;
    default: out.null(); return;
    }
}

AppError manifest_error(std::string_view detail)
{
    return internal(fill_template(update_messages::manifest_invalid_template, {detail}));
}

// An optional text member: absent and null read as empty.
Result<std::string> optional_text(nlohmann::json const& object, char const* key)
{
    auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::string();
    // Another type is an error, not converted: a date given as the number 20261216 is refused.
    if (!found->is_string())
        return manifest_error(fill_template(update_messages::manifest_member_not_text_template, {key}));
    return found->get<std::string>();
}

}

std::string_view update_platform_key()
{
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#else
    // Still a usable key: a manifest without an entry of this name gives the "release without
    // package" error in parse_release_manifest.
    return "linux-unknown";
#endif
}

Result<ReleaseManifest> parse_release_manifest(std::string_view text, std::string_view platform)
{
    // The last argument turns exceptions off, so broken JSON comes back as a discarded value,
    // which the next test catches along with valid JSON that is not an object.
    auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return manifest_error(update_messages::manifest_not_object);
    ReleaseManifest manifest;
    auto version = json.find("version");
    if (version == json.end() || !version->is_string())
        return manifest_error(update_messages::manifest_version_missing);
    manifest.version = version->get<std::string>();
    // The length is tested first, so an overlong text never reaches the SemVer parser.
    if (manifest.version.size() > 64 || !parse_semver(manifest.version))
        return manifest_error(update_messages::manifest_version_format);
    manifest.date = TRY(optional_text(json, "date"));
    manifest.notes = TRY(optional_text(json, "notes"));

    auto platforms = json.find("platforms");
    if (platforms == json.end() || !platforms->is_object())
        return manifest_error(update_messages::manifest_platforms_missing);
    auto entry = platforms->find(std::string(platform));
    // The manifest may be well formed and just lack this platform, so the text names the version
    // and platform instead of calling the manifest invalid.
    if (entry == platforms->end() || !entry->is_object())
        return internal(fill_template(update_messages::release_without_package_template, {manifest.version, platform}));
    auto url = entry->find("url");
    auto size = entry->find("size");
    auto signature = entry->find("signature");
    // Each of these three members is compared with end() before it is read, because reading a
    // missing one would be undefined behaviour.
    if (url == entry->end() || !url->is_string() || !is_https_url(url->get<std::string>()))
        return manifest_error(update_messages::manifest_package_not_https);
    // Accepts only whole numbers above zero: -5, 12.0 and the text "12" all fail the type test.
    if (size == entry->end() || !size->is_number_unsigned() || size->get<uint64_t>() == 0)
        return manifest_error(update_messages::manifest_size_missing);
    // The cap itself is allowed: 536870912 passes and 536870913 is refused, before anything is
    // downloaded.
    if (size->get<uint64_t>() > limits::update_package_max_bytes)
        return internal(update_messages::update_package_too_large);
    if (signature == entry->end() || !signature->is_string())
        return manifest_error(update_messages::manifest_signature_missing);
    auto signature_text = decode_base64(signature->get<std::string>());
    if (!signature_text)
        return internal(update_messages::manifest_signature_not_base64);
    manifest.package_url = url->get<std::string>();
    manifest.package_size = size->get<uint64_t>();
    manifest.signature = std::move(*signature_text);
    JsonWriter raw;
    // Written from the whole document rather than from the fields above, so members this parser
    // does not read, such as "level", still reach the page.
    write_document(json, raw);
    manifest.raw_json = raw.release();
    return manifest;
}
