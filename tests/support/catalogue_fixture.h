// Small helpers shared by the catalogue's tests.
#pragma once

#include "db/database.h"
#include "products/catalogue_contract.h"
#include "support/db_helpers.h"
#include "support/ledger_checks.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Contents that pass the sniffing of each type, `size` bytes long.
std::vector<uint8_t> jpeg_bytes(size_t size = 64);
std::vector<uint8_t> png_bytes(size_t size = 64);
std::vector<uint8_t> webp_bytes(size_t size = 64);

ImageUpload jpeg_upload(std::string name = "anh.jpg", size_t size = 64);
ImageUpload png_upload(std::string name = "anh.png", size_t size = 64);

// The names of the files in a folder (none when it does not exist).
std::set<std::string> list_files(std::filesystem::path const& folder);


// A fresh data folder with the schema and the first-run data, per test.
class CatalogueTest : public ::testing::Test {
protected:
    CatalogueTest();
    // Whatever the test wrote, the book still adds up.
    void TearDown() override { expect_books_consistent(db); }
    TempDataFolder folder;
    Database db;

    // A valid product in the seed unit "Chai", no pictures.
    static CreateProductInput new_product(std::string name = "Nước suối 500ml");
    // The update that keeps everything of `product` as it is.
    static UpdateProductInput unchanged(Product const& product);
    std::set<std::string> picture_files() const { return list_files(db.product_images_dir); }
};

// Field by field, for tests that show a record did not change.
bool operator==(ProductConversionUnit const& a, ProductConversionUnit const& b);
bool operator==(ProductImage const& a, ProductImage const& b);
bool operator==(Product const& a, Product const& b);
void PrintTo(Product const& product, std::ostream* out);
