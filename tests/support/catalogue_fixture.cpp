/*
 * Builds what catalogue tests feed in and compare: fake pictures made of a real file signature
 * plus filler, create and update requests, and field-by-field equality. A record built by
 * new_product can be stored, read back, and handed to unchanged, which turns it into an update
 * request that a test then alters in one place. The equality operators rely on each other, since
 * comparing two products compares their units and images too.
 */
#include "support/catalogue_fixture.h"

#include "db/connection.h"
#include "support/temp_folder.h"

std::vector<uint8_t> jpeg_bytes(size_t size)
{
    std::vector<uint8_t> bytes(size, 0x11);
    uint8_t const head[] = {0xFF, 0xD8, 0xFF, 0xE0};
    // The min keeps the copy inside the buffer: size 2 yields only FF D8, and size 0 yields an
    // empty vector.
    std::copy(head, head + std::min(size, sizeof head), bytes.begin());
    return bytes;
}

std::vector<uint8_t> png_bytes(size_t size)
{
    std::vector<uint8_t> bytes(size, 0x22);
    uint8_t const head[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    std::copy(head, head + std::min(size, sizeof head), bytes.begin());
    return bytes;
}

std::vector<uint8_t> webp_bytes(size_t size)
{
    std::vector<uint8_t> bytes(size, 0x33);
    // The four zeros fill RIFF's length field, so the header does not state the real size.
    uint8_t const head[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    std::copy(head, head + std::min(size, sizeof head), bytes.begin());
    return bytes;
}

ImageUpload jpeg_upload(std::string name, size_t size) { return {std::move(name), "image/jpeg", jpeg_bytes(size)}; }
ImageUpload png_upload(std::string name, size_t size) { return {std::move(name), "image/png", png_bytes(size)}; }

std::set<std::string> list_files(std::filesystem::path const& folder)
{
    std::set<std::string> names;
    // With an error_code, a folder that cannot be opened gives an end iterator instead of
    // throwing, so the set stays empty.
    std::error_code ignored;
    for (auto const& entry : std::filesystem::directory_iterator(folder, ignored))
        names.insert(entry.path().filename().string());
    return names;
}


// folder is declared before db, so it exists when the database is created in it and is destroyed
// after it.
CatalogueTest::CatalogueTest() : db(must(init_database(folder.path()))) {}

CreateProductInput CatalogueTest::new_product(std::string name)
{
    CreateProductInput input;
    input.product.name = std::move(name);
    // Price lies above cost, and the stock of 25 above the low_stock of 5.
    input.product.sale_price = 6000;
    input.product.latest_cost = 4200;
    input.product.stock = 25;
    input.product.unit = "Chai";
    input.product.low_stock = 5;
    input.product.status = "active";
    return input;
}

UpdateProductInput CatalogueTest::unchanged(Product const& product)
{
    UpdateProductInput input;
    input.id = product.id;
    input.product.name = product.name;
    input.product.barcode = product.barcode;
    input.product.sale_price = product.sale_price;
    input.product.latest_cost = product.latest_cost;
    input.product.stock = product.stock;
    input.product.unit = product.unit;
    input.product.low_stock = product.low_stock;
    input.product.status = product.status;
    for (auto const& unit : product.conversion_units)
        input.product.conversion_units.push_back({unit.unit, unit.factor, unit.sale_price});
    // Pictures are kept by id alone, without their bytes. The ids follow the order of
    // product.images, so the cover index set below still points at the same one.
    for (auto const& image : product.images)
        input.retained_image_ids.push_back(image.id);
    input.cover_image_index = product.cover_image;
    return input;
}

bool operator==(ProductConversionUnit const& a, ProductConversionUnit const& b)
{
    return a.unit == b.unit && a.factor == b.factor && a.sale_price == b.sale_price;
}

// Only id and type are compared, not the picture's contents.
bool operator==(ProductImage const& a, ProductImage const& b) { return a.id == b.id && a.mime_type == b.mime_type; }

bool operator==(Product const& a, Product const& b)
{
    // Both vectors compare element by element, so the same units or images in another order count
    // as a difference.
    return a.id == b.id && a.name == b.name && a.code == b.code && a.barcode == b.barcode && a.sale_price == b.sale_price
        && a.latest_cost == b.latest_cost && a.stock == b.stock && a.unit == b.unit && a.low_stock == b.low_stock
        && a.status == b.status && a.conversion_units == b.conversion_units && a.images == b.images
        && a.cover_image == b.cover_image && a.emoji == b.emoji;
}

// GoogleTest finds this by name and uses it to print a product when an assertion fails.
void PrintTo(Product const& product, std::ostream* out)
{
    *out << "Product{" << product.id << ", " << product.name << ", " << product.code << ", stock " << product.stock
         << ", " << product.images.size() << " images, cover " << product.cover_image << "}";
}
