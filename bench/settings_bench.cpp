// Benchmark of the settings through the headless driver: settings_qr_update
// with a 5 MiB picture, then settings_get answering it (target: < 100 ms each).
//
//   settings_bench <path to velm-cmd>
#include "bench_driver.h"

#include <filesystem>
#include <random>


int main(int argc, char** argv)
{
    if (argc != 2)
        bench::fail("usage: settings_bench <velm-cmd>");
    std::string const root = bench::start_run_folder();

    // 5'242'880 is 5 x 1024 x 1024. The generator's fixed seed gives the same bytes on each run,
    // so results from different runs compare like with like.
    std::vector<uint8_t> picture(5'242'880);
    std::mt19937 random(7);
    for (auto& b : picture)
        b = static_cast<uint8_t>(random());
    // The eight-byte PNG signature replaces the start of the random data, so the bytes agree with
    // the declared image/png; what follows is still noise.
    uint8_t const png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    std::copy(std::begin(png), std::end(png), picture.begin());
    std::string const update = R"(settings_qr_update {"input":{"bankName":"Vietcombank","accountNumber":"0123456789",)"
                               R"("accountHolder":"Nguyễn Văn A","qrImageMimeType":"image/png","qrImageBytes":)"
        + bench::bytes_json(picture) + R"(,"removeImage":false}})";

    bench::Driver driver(argv[1], root);
    bench::Timing write = bench::time_calls(driver, update, 10);
    // Dividing by 1e6 gives decimal megabytes: the 5 MiB picture alone counts as 5.2 MB.
    std::printf("settings_qr_update with a 5 MiB picture (request %.1f MB): median %.1f ms, best %.1f ms\n",
        static_cast<double>(update.size()) / 1e6, write.median, write.best);
    // Must come after the updates on the same driver, since the reply measured here carries the
    // picture they stored.
    bench::Timing read = bench::time_calls(driver, "settings_get {}", 10);
    std::printf("settings_get answering it (reply %.1f MB): median %.1f ms, best %.1f ms\n",
        static_cast<double>(read.reply_bytes) / 1e6, read.median, read.best);
    driver.finish();
    std::filesystem::remove_all(root);
    return 0;
}
