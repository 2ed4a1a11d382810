// The records and inputs of the catalogue: products, their units and pictures:
// plain values described by their field tables (contract/fields.h). A command
// builds a record and the reply step writes it once as JSON
// (contract/encode.h); an input (`input` or `filter`, named by its
// `argument_key`) is decoded from the page's JSON by shape only
// (contract/decode.h): every trim, limit, range and allowed word is the
// receiving command's to apply.
#pragma once

#include "contract/fields.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Records

struct ProductConversionUnit {
    std::string unit;
    int64_t factor = 0;
    int64_t sale_price = 0;

    // Each entry ties a JSON key to a member by pointer, so a member may be renamed freely, while
    // changing a quoted key changes the contract with the page.
    static constexpr auto fields()
    {
        using T = ProductConversionUnit;
        return field_table("ProductConversionUnit", field<&T::unit>("unit"), field<&T::factor>("factor"),
                           field<&T::sale_price>("salePrice"));
    }
};

struct ProductImage {
    int64_t id = 0;
    std::string mime_type;

    static constexpr auto fields()
    {
        using T = ProductImage;
        return field_table("ProductImage", field<&T::id>("id"), field<&T::mime_type>("mimeType"));
    }
};

struct ProductImageData {
    std::string mime_type;
    std::vector<uint8_t> bytes;

    static constexpr auto fields()
    {
        using T = ProductImageData;
        return field_table("ProductImageData", field<&T::mime_type>("mimeType"), field<&T::bytes>("bytes"));
    }
};

struct Product {
    int64_t id = 0;
    std::string name;
    // Made by generate_product_code at creation, as in "NN330M-1"; no input record has a field for
    // it.
    std::string code;
    // A plain string here, so unlike the optional in ProductFields it has no separate state for a
    // product without a barcode.
    std::string barcode;
    int64_t sale_price = 0;
    int64_t latest_cost = 0;
    int64_t stock = 0;
    std::string unit;
    int64_t low_stock = 0;
    std::string status;
    std::vector<ProductConversionUnit> conversion_units;
    std::vector<ProductImage> images;
    size_t cover_image = 0;  // index within images; 0 when none is marked
    std::string emoji;

    static constexpr auto fields()
    {
        using T = Product;
        return field_table("Product", field<&T::id>("id"), field<&T::name>("name"), field<&T::code>("code"),
                           field<&T::barcode>("barcode"), field<&T::sale_price>("salePrice"),
                           field<&T::latest_cost>("latestCost"), field<&T::stock>("stock"), field<&T::unit>("unit"),
                           field<&T::low_stock>("lowStock"), field<&T::status>("status"),
                           field<&T::conversion_units>("conversionUnits"), field<&T::images>("images"),
                           field<&T::cover_image>("coverImage"), field<&T::emoji>("emoji"));
    }
};

// Inputs

struct ProductConversionUnitInput {
    // Cleaned, then compared through normalize_name with the main unit and the entries before it:
    // "Hộp" and "hop" count as the same unit.
    std::string unit;
    // Must be 1 to 1,000,000; the default 0 lies outside that range, so a value left unset is
    // refused.
    int64_t factor = 0;
    int64_t sale_price = 0;

    static constexpr auto fields()
    {
        using T = ProductConversionUnitInput;
        return field_table("ProductConversionUnitInput", field<&T::unit>("unit"), field<&T::factor>("factor"),
                           field<&T::sale_price>("salePrice"));
    }
};

// Raw values as the page sent them, shared by creation and update; check_product_fields turns them
// into the cleaned ProductFields that the inserts use.
struct ProductFieldsInput {
    std::string name;
    // Blank after cleaning means the product has none, which skips the uniqueness check.
    std::string barcode;
    int64_t sale_price = 0;
    int64_t latest_cost = 0;
    // On creation this becomes the opening stock and its 'initial' movement; on an update it must
    // still be within 0 to 1,000,000,000 but is then dropped.
    int64_t stock = 0;
    std::string unit;
    int64_t low_stock = 0;
    // Compared exactly with "active" and "inactive", without trimming or case folding, so "Active"
    // is refused.
    std::string status;
    // At most two; their order here becomes the stored position, 0 then 1.
    std::vector<ProductConversionUnitInput> conversion_units;

    static constexpr auto fields()
    {
        using T = ProductFieldsInput;
        return field_table("ProductFieldsInput", field<&T::name>("name"), field<&T::barcode>("barcode"),
                           field<&T::sale_price>("salePrice"), field<&T::latest_cost>("latestCost"),
                           field<&T::stock>("stock"), field<&T::unit>("unit"), field<&T::low_stock>("lowStock"),
                           field<&T::status>("status"), field<&T::conversion_units>("conversionUnits"));
    }
};

struct ImageUpload {
    std::string original_name;
    std::string mime_type;  // as the page reports it, possibly empty
    std::vector<uint8_t> bytes;

    static constexpr auto fields()
    {
        using T = ImageUpload;
        return field_table("ImageUpload", field<&T::original_name>("originalName"), field<&T::mime_type>("mimeType"),
                           field<&T::bytes>("bytes"));
    }
};

struct CreateProductInput {
    static constexpr std::string_view argument_key = "input";
    ProductFieldsInput product;
    std::vector<ImageUpload> images;
    // Counts from 0 and must be below the number of images: with three pictures 0 to 2 pass and 3
    // is refused. Without pictures the value is not checked.
    size_t cover_image_index = 0;

    static constexpr auto fields()
    {
        using T = CreateProductInput;
        return field_table("CreateProductInput", field<&T::product>("product"), field<&T::images>("images"),
                           field<&T::cover_image_index>("coverImageIndex"));
    }
};

struct UpdateProductInput {
    static constexpr std::string_view argument_key = "input";
    int64_t id = 0;
    ProductFieldsInput product;
    std::vector<int64_t> retained_image_ids;
    std::vector<ImageUpload> new_images;
    // With two kept pictures and one new, 0 and 1 name the kept ones and 2 the new one.
    size_t cover_image_index = 0;  // over the kept pictures, then the new ones

    static constexpr auto fields()
    {
        using T = UpdateProductInput;
        return field_table("UpdateProductInput", field<&T::id>("id"), field<&T::product>("product"),
                           field<&T::retained_image_ids>("retainedImageIds"), field<&T::new_images>("newImages"),
                           field<&T::cover_image_index>("coverImageIndex"));
    }
};

struct StockAdjustmentInput {
    static constexpr std::string_view argument_key = "input";
    int64_t product_id = 0;
    // The quantity counted, which replaces the stored stock; 0 is accepted, a negative value or
    // one above 1,000,000,000 is not.
    int64_t actual_stock = 0;
    // Cut to 500 characters after cleaning and refused when fewer than 3 remain, so blanks around
    // "ab" do not help.
    std::string reason;

    static constexpr auto fields()
    {
        using T = StockAdjustmentInput;
        return field_table("StockAdjustmentInput", field<&T::product_id>("productId"),
                           field<&T::actual_stock>("actualStock"), field<&T::reason>("reason"));
    }
};

struct ProductStatusInput {
    static constexpr std::string_view argument_key = "input";
    std::vector<int64_t> product_ids;
    std::string status;

    static constexpr auto fields()
    {
        using T = ProductStatusInput;
        return field_table("ProductStatusInput", field<&T::product_ids>("productIds"), field<&T::status>("status"));
    }
};
