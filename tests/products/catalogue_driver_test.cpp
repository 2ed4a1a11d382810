// The catalogue commands as the page reaches them: through the dispatcher
// of build/velm-cmd, arguments and answers in JSON.
#include "support/temp_folder.h"
#include "support/velm_cmd.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Splits the driver's whole output into answers. getline drops each newline, so the final one adds
// no empty entry, while a blank line in the middle would show up as an extra element.
std::vector<std::string> lines_of(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}

TEST(CatalogueDriver, CommandsAnswerThroughTheDispatcher)
{
    TempDataFolder home;
    // Both variables point into the temporary folder, so the run starts without stored data and
    // its ids can be written out below.
    std::vector<std::string> environment{"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "xdg").string()};
    // Shared by the create and both updates. The name carries blanks on both sides, which the
    // answers must not have.
    std::string const fields = R"("name":" Nước suối 500ml ","barcode":"","salePrice":6000,"latestCost":4000,"stock":3,)"
                               R"("unit":"Chai","lowStock":1,"status":"active","conversionUnits":[{"unit":"Thùng","factor":24,"salePrice":130000}])";
    // One command per line: its name, a space, then its JSON arguments. The order matters, as the
    // later lines use product 13 and picture 1, which the create makes.
    std::string const input =
        "units_list {}\n"
        "unit_create {\"name\":\" hộp \"}\n"
        "product_create {\"input\":{\"product\":{" + fields + "},\"images\":[{\"originalName\":\"a.jpg\",\"mimeType\":\"image/jpeg\","
        "\"bytes\":[255,216,255,1]}],\"coverImageIndex\":0}}\n"
        "product_image_read {\"imageId\":1}\n"
        "product_image_read {\"imageId\":0}\n"
        "product_adjust_stock {\"input\":{\"productId\":13,\"actualStock\":7,\"reason\":\"Kiểm kho\"}}\n"
        "products_set_status {\"input\":{\"productIds\":[13],\"status\":\"inactive\"}}\n"
        "product_update {\"input\":{\"id\":13,\"product\":{" + fields + "},\"retainedImageIds\":[1,1],\"newImages\":[],\"coverImageIndex\":0}}\n"
        "product_update {\"input\":{\"id\":13,\"product\":{" + fields + "},\"retainedImageIds\":[],\"newImages\":[],\"coverImageIndex\":0}}\n"
        "product_image_read {\"imageId\":1}\n";
    DriverRun run = run_velm_cmd(environment, input);
    // Three of the commands are refused, yet the exit code is 0: a refusal is an answer on its own
    // line, not a failed run.
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string const product = R"({"id":13,"name":"Nước suối 500ml","code":"NS500M-1","barcode":"","salePrice":6000,"latestCost":4000,)";
    std::string const units = R"("conversionUnits":[{"unit":"Thùng","factor":24,"salePrice":130000}])";
    // One answer per command, in the order sent. The last product shows stock 7, though the update
    // sent 3: an update leaves the counted stock alone. Its status is active again because the
    // update does take that from the fields, after products_set_status had made it inactive.
    std::vector<std::string> const expected = {
        R"(ok ["Đơn vị","Gói","Lon","Chai","Hộp","Túi","Bịch"])",
        R"(ok "Hộp")",
        "ok " + product + R"("stock":3,"unit":"Chai","lowStock":1,"status":"active",)" + units
            + R"(,"images":[{"id":1,"mimeType":"image/jpeg"}],"coverImage":0,"emoji":"📦"})",
        R"(ok {"mimeType":"image/jpeg","bytes":[255,216,255,1]})",
        R"(err {"code":"VALIDATION_ERROR","message":"Mã ảnh không hợp lệ."})",
        "ok " + product + R"("stock":7,"unit":"Chai","lowStock":1,"status":"active",)" + units
            + R"(,"images":[{"id":1,"mimeType":"image/jpeg"}],"coverImage":0,"emoji":"📦"})",
        "ok null",
        R"(err {"code":"VALIDATION_ERROR","message":"Danh sách ảnh giữ lại không hợp lệ."})",
        "ok " + product + R"("stock":7,"unit":"Chai","lowStock":1,"status":"active",)" + units
            + R"(,"images":[],"coverImage":0,"emoji":"📦"})",
        R"(err {"code":"NOT_FOUND","message":"Không tìm thấy ảnh sản phẩm."})",
    };
    EXPECT_EQ(lines_of(run.out), expected);
    // Dropping the picture in the last update must delete its file too. The folder itself has to
    // exist, or is_empty throws.
    EXPECT_TRUE(std::filesystem::is_empty(home.path() / "xdg" / "com.orvan.velm" / "images" / "products"));
}
