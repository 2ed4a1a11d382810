// The records and inputs of the shop's settings: plain values described by
// their field tables (contract/fields.h). A command builds a record and the
// reply step writes it once as JSON (contract/encode.h); an input (`input` or
// `filter`, named by its `argument_key`) is decoded from the page's JSON by
// shape only (contract/decode.h): every trim, limit, range and allowed word is
// the receiving command's to apply.
#pragma once

#include "contract/fields.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Records

struct AppSettings {
    std::string store_name;
    std::string store_phone;
    std::string store_address;
    std::string printer_name;
    std::string paper_size;
    std::string bank_name;
    std::string account_number;
    std::string account_holder;
    std::string qr_image_mime_type;
    std::vector<uint8_t> qr_image_bytes;
    std::string updated_at;

    static constexpr auto fields()
    {
        using T = AppSettings;
        return field_table("AppSettings", field<&T::store_name>("storeName"), field<&T::store_phone>("storePhone"),
                           field<&T::store_address>("storeAddress"), field<&T::printer_name>("printerName"),
                           field<&T::paper_size>("paperSize"), field<&T::bank_name>("bankName"),
                           field<&T::account_number>("accountNumber"), field<&T::account_holder>("accountHolder"),
                           field<&T::qr_image_mime_type>("qrImageMimeType"), field<&T::qr_image_bytes>("qrImageBytes"),
                           field<&T::updated_at>("updatedAt"));
    }
};

// Inputs

struct StoreSettingsInput {
    static constexpr std::string_view argument_key = "input";
    std::string store_name;
    std::string store_phone;
    std::string store_address;

    static constexpr auto fields()
    {
        using T = StoreSettingsInput;
        return field_table("StoreSettingsInput", field<&T::store_name>("storeName"),
                           field<&T::store_phone>("storePhone"), field<&T::store_address>("storeAddress"));
    }
};

struct PrinterSettingsInput {
    static constexpr std::string_view argument_key = "input";
    std::string printer_name;
    std::string paper_size;

    static constexpr auto fields()
    {
        using T = PrinterSettingsInput;
        return field_table("PrinterSettingsInput", field<&T::printer_name>("printerName"),
                           field<&T::paper_size>("paperSize"));
    }
};

struct QrSettingsInput {
    static constexpr std::string_view argument_key = "input";
    std::string bank_name;
    std::string account_number;
    std::string account_holder;
    std::string qr_image_mime_type;
    std::vector<uint8_t> qr_image_bytes;
    bool remove_image = false;

    static constexpr auto fields()
    {
        using T = QrSettingsInput;
        return field_table("QrSettingsInput", field<&T::bank_name>("bankName"),
                           field<&T::account_number>("accountNumber"), field<&T::account_holder>("accountHolder"),
                           field<&T::qr_image_mime_type>("qrImageMimeType"), field<&T::qr_image_bytes>("qrImageBytes"),
                           field<&T::remove_image>("removeImage"));
    }
};
