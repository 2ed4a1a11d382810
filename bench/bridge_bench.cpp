// Measures the command bridge on picture-sized payloads:
//   bridge_bench make-args FILE MIB  writes an argument object for
//       product_create whose images carry MIB MiB of bytes, as the page sends;
//   bridge_bench decode FILE         reads it, then times reading the JSON
//       and decoding `input`, and reports the process's peak memory;
//   bridge_bench encode MIB          times writing a ProductImageData of
//       MIB MiB as its reply text.
#include "contract/decode.h"
#include "contract/encode.h"
#include "products/catalogue_contract.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The figure is a high-water mark that never falls, so a later reading shows memory beyond an
// earlier one only where the process has passed its previous peak. The division drops any part of
// a MiB.
long peak_rss_mib()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

std::vector<uint8_t> random_bytes(size_t count)
{
    // A fixed seed gives the same bytes on each run. Since a byte takes one to three digits as
    // decimal text, this also keeps payload lengths the same from run to run.
    std::mt19937 random(42);
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes)
        b = uint8_t(random());
    return bytes;
}

int make_args(char const* file, size_t mib)
{
    // Four pictures, as a product may carry up to six.
    size_t const pictures = 4;
    // MIB is the total over all pictures, not the size of one: for MIB 20 each picture gets 5 MiB.
    // The bytes are made once and written four times, so the pictures differ only in name.
    size_t const each = mib * 1024 * 1024 / pictures;
    std::vector<uint8_t> bytes = random_bytes(each);
    std::ofstream out(file, std::ios::binary);
    out << R"({"input":{"product":{"name":"Ảnh lớn","barcode":"","salePrice":1000,"latestCost":0,"stock":1,"unit":"cái","lowStock":0,)"
           R"("status":"active","conversionUnits":[]},"images":[)";
    for (size_t p = 0; p < pictures; ++p) {
        JsonWriter writer;
        writer.bytes(bytes);
        out << (p ? "," : "") << R"({"originalName":"anh-)" << p << R"(.png","mimeType":"image/png","bytes":)" << writer.buffer() << "}";
    }
    out << R"(],"coverImageIndex":0}})";
    return 0;
}

int decode(char const* file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // Read while both the stream's copy and `text` are held, so the starting figure covers the two
    // of them.
    long rss_before = peak_rss_mib();

    auto start = Clock::now();
    auto parsed = parse_json(text);
    if (parsed.is_error()) {
        std::cerr << "not JSON: " << parsed.error().message << "\n";
        return 1;
    }
    // Decoding gets the address of this value, so `parsed` has to stay alive until it is done.
    JsonValue const& value = parsed.value();
    // Both spans count from the same start, so decoding is the difference: 300 ms here and 500 ms
    // in `elapsed` means 200 ms of decoding.
    double read_ms = milliseconds_since(start);
    auto decoded = decode_argument<CreateProductInput>("product_create", "input", CommandArguments {false, &value});
    double elapsed = milliseconds_since(start);
    if (decoded.is_error()) {
        std::cerr << decoded.error().text << "\n";
        return 1;
    }
    // Summed after `elapsed` is taken, so the count adds nothing to the timing.
    size_t total = 0;
    for (auto const& image : decoded.value().images)
        total += image.bytes.size();
    std::printf("decode: %.1f MiB of JSON text, %.1f MiB of picture bytes in %.0f ms (%.0f ms reading the JSON, %.0f ms decoding the input); "
                "peak memory %ld MiB (%ld MiB before, the text included)\n",
                double(text.size()) / (1024 * 1024), double(total) / (1024 * 1024), elapsed, read_ms, elapsed - read_ms, peak_rss_mib(),
                rss_before);
    return 0;
}

int encode(size_t mib)
{
    ProductImageData data {"image/png", random_bytes(mib * 1024 * 1024)};
    // Starts far above any real round, so the first one replaces it. The minimum is the round
    // least disturbed by other work on the machine.
    double best = 1e9;
    size_t length = 0;
    for (int round = 0; round < 5; ++round) {
        auto start = Clock::now();
        auto json = value_to_json(data);
        best = std::min(best, milliseconds_since(start));
        // A failed conversion counts as length 0. Measuring the text and freeing it both fall
        // outside the timed span.
        length = json.is_error() ? 0 : json.value().size();
    }
    std::printf("encode: ProductImageData of %zu MiB to %.1f MiB of JSON in %.1f ms (best of 5)\n", mib, double(length) / (1024 * 1024), best);
    return 0;
}

}

int main(int argc, char** argv)
{
    std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "make-args" && argc == 4)
        return make_args(argv[2], size_t(std::stoul(argv[3])));
    if (mode == "decode" && argc == 3)
        return decode(argv[2]);
    if (mode == "encode" && argc == 3)
        return encode(size_t(std::stoul(argv[2])));
    // Wrong usage exits with 2, which keeps it apart from the 1 that a failed decode returns.
    std::cerr << "usage: bridge_bench make-args FILE MIB | decode FILE | encode MIB\n";
    return 2;
}
