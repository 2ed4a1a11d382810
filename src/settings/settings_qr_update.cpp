/*
 * Rewrites the bank account columns and, when asked, the stored picture in a single UPDATE. The
 * checks on the input run first, so refused input opens no connection. Whether the picture is
 * kept, cleared or replaced is settled once, before the transaction, and the write picks its
 * statement and bindings from that choice. update_settings_row supplies the transaction and the
 * answer.
 */
#include "lib/message_template.h"
#include "lib/picture_size.h"
#include "lib/text.h"
#include "settings/settings_commands.h"
#include "settings/settings_messages.h"
#include "settings/settings_row.h"
#include "settings/settings_text.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

// What happens to the stored picture.
enum class PictureAction { Keep, Clear, Replace };

// The declared type must be one of the three, written exactly, and the
// bytes must begin with that type's signature.
bool picture_matches_type(std::span<uint8_t const> bytes, std::string_view declared)
{
    // The size test comes first and keeps std::equal inside the bytes: a signature of 4 at offset
    // 8 needs at least 12.
    auto begins_with = [&](std::span<uint8_t const> signature, size_t at = 0) {
        return bytes.size() >= at + signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin() + at);
    };
    static constexpr std::array<uint8_t, 8> png{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr std::array<uint8_t, 3> jpeg{0xFF, 0xD8, 0xFF};
    static constexpr std::array<uint8_t, 4> riff{'R', 'I', 'F', 'F'};
    static constexpr std::array<uint8_t, 4> webp{'W', 'E', 'B', 'P'};
    if (declared == "image/png")
        return begins_with(png);
    if (declared == "image/jpeg")
        return begins_with(jpeg);
    // A RIFF container holds a four-byte length between its mark and its form name, so WEBP is
    // looked for at bytes 8 to 11 and the length is not compared.
    if (declared == "image/webp")
        return bytes.size() >= 12 && begins_with(riff) && begins_with(webp, 8);
    return false;
}

}

Result<AppSettings> settings_qr_update(Database const& db, QrSettingsInput const& input)
{
    std::string bank = normalize_text(input.bank_name, limits::bank_name_chars);
    std::string number = normalize_text(input.account_number, limits::account_number_chars);
    // Upper-casing may lengthen the text past the column's limit: the
    // schema then refuses the write and nothing is stored.
    std::string holder = to_upper_root(normalize_text(input.account_holder, limits::account_holder_chars));
    // Judged on the cleaned texts. Three empty fields pass and clear the account; one or two
    // filled are refused.
    bool const all_empty = bank.empty() && number.empty() && holder.empty();
    bool const all_given = !bank.empty() && !number.empty() && !holder.empty();
    if (!all_empty && !all_given)
        return validation(settings_messages::bank_fields_incomplete);

    // The order of the tests decides. remove_image wins over bytes sent along with it, which are
    // then neither checked nor stored, and no bytes at all means Keep, whatever type was declared.
    PictureAction action = PictureAction::Replace;
    if (input.remove_image)
        action = PictureAction::Clear;
    else if (input.qr_image_bytes.empty())
        action = PictureAction::Keep;
    else if (input.qr_image_bytes.size() > limits::qr_image_max_bytes)
        return validation(settings_messages::qr_image_too_large);
    else if (!picture_matches_type(input.qr_image_bytes, input.qr_image_mime_type))
        return validation(settings_messages::qr_image_invalid);
    else if (auto size = picture_pixel_size(input.qr_image_bytes); size && size->pixels() > limits::picture_max_pixels)
        return validation(fill_template(settings_messages::qr_image_pixels_too_many_template,
            {pixel_size_text(*size), std::to_string(limits::picture_max_megapixels)}));

    return update_settings_row(db, [&](Connection const& conn) -> Result<void> {
        // This statement leaves out both picture columns, so the stored picture and its type stay
        // as they are.
        if (action == PictureAction::Keep) {
            Statement update = TRY(Statement::prepare(conn.get(), std::string("UPDATE app_settings SET bank_name = ?1, account_number = ?2, "
                "account_holder = ?3, updated_at = ") + settings_updated_at_sql + " WHERE id = 1"));
            TRY(update.bind_all(bank, number, holder));
            return update.exec();
        }
        Statement update = TRY(Statement::prepare(conn.get(), std::string("UPDATE app_settings SET bank_name = ?1, account_number = ?2, "
            "account_holder = ?3, qr_image_mime_type = COALESCE(?4, ''), qr_image = ?5, updated_at = ") + settings_updated_at_sql
            + " WHERE id = 1"));
        TRY(update.bind_all(bank, number, holder));
        if (action == PictureAction::Clear) {
            // A null type is stored as '' by the COALESCE, while the picture column becomes NULL,
            // which settings_select reads back as an empty blob.
            TRY(update.bind_null(4));
            TRY(update.bind_null(5));
        } else {
            TRY(update.bind(4, std::string_view(input.qr_image_mime_type)));
            TRY(update.bind_blob(5, input.qr_image_bytes));
        }
        return update.exec();
    });
}
