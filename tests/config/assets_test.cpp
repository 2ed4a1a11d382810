#include "config/app_description.h"
#include "config/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The output starts at Brotli's worst-case bound. size goes in as the capacity and comes back as
// the bytes written, and the vector is then cut to that length.
std::vector<unsigned char> compress(std::string_view text)
{
    std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    size_t size = out.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
        reinterpret_cast<uint8_t const*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

std::string const document = "<!doctype html>\n<html lang=\"en\"><head><script type=\"module\" crossorigin "
                             "src=\"/assets/index-abc.js\"></script></head><body><div id=\"root\"></div></body></html>";

// A small page build: the document, a script, a stylesheet, a font, an image,
// a page under a folder and one record whose stream is damaged.
struct Fixture {
    // The map keeps its keys sorted, so the asset records are built in key order and not in the
    // order written here. The font texts are given an explicit length of 8 because they contain
    // NUL bytes, at which a plain literal would be cut short.
    std::map<std::string, std::string> files = {
        {"/index.html", document},
        {"/assets/index-abc.js", "import('./window-def.js');"},
        {"/assets/window-def.js", "export const w = 1;"},
        {"/assets/index-xyz.css", "body{margin:0}"},
        {"/assets/be-vietnam-pro-latin-400-normal-AbCd1234.woff2", std::string("wOF2\0\1\0\0", 8) + "font"},
        {"/assets/be-vietnam-pro-latin-400-normal-AbCd1234.woff", std::string("wOFF\0\1\0\0", 8) + "font"},
        {"/vite.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"},
        {"/guide/index.html", "<!doctype html><p>guide</p>"},
        {"/broken.js", "never served"},
    };
    // Owns the compressed bytes. The records in assets hold bare pointers into these buffers, so
    // blobs must live, unchanged, as long as a source made from the table is in use.
    std::vector<std::vector<unsigned char>> blobs;
    std::vector<EmbeddedAsset> assets;
    std::vector<std::string_view> hashes = {"'sha256-main'", "'sha256-window'"};
    std::vector<std::string_view> no_hashes;
    std::vector<PageScriptHashes> pages;

    Fixture()
    {
        blobs.reserve(files.size());
        for (auto const& [key, text] : files) {
            blobs.push_back(compress(text));
            // Half of the stream is cut away before the record is made, so its compressed size
            // matches the bytes left while its declared text size is still the full one.
            // Decompression therefore cannot complete.
            if (key == "/broken.js")
                blobs.back().resize(blobs.back().size() / 2);
            assets.push_back({key, blobs.back().data(), blobs.back().size(), text.size()});
        }
        // The page has an entry with an empty hash list, so the hashes expected in its policy come
        // from the table's general list.
        pages.push_back({"/index.html", no_hashes});
    }
    EmbeddedAssetTable table() const { return {assets, hashes, pages}; }
};

std::string text_of(std::vector<unsigned char> const& bytes) { return {bytes.begin(), bytes.end()}; }

// Returns the first header whose name matches exactly, including case. A missing one yields
// "(absent)", which lets a test check presence by plain comparison.
std::string header(AssetResponse const& r, std::string_view name)
{
    for (auto const& [n, v] : r.headers)
        if (n == name)
            return v;
    return "(absent)";
}

// Declaration order matters here: members are initialised from top to bottom, so fixture must
// precede the source and description built from it, and description must precede the reference to
// its policy.
class AssetsTest : public ::testing::Test {
protected:
    Fixture fixture;
    AssetSource source{fixture.table()};
    AppDescription description = build_app_context(fixture.table());
    std::string const& policy = description.release_policy;
    AssetResponse get(std::string_view url) { return serve_app_asset(source, policy, url); }
};

}  // namespace

TEST_F(AssetsTest, RequestsResolveToTheRightAsset)
{
    struct Case { char const* url; std::string body; char const* mime; bool has_policy; };
    // Unknown paths such as /settings get the main document, while /guide finds the index page of
    // its folder. The query and fragment are dropped, %2E is decoded, and backslashes count as
    // slashes. The row with ".." expects the document, which is also what an unknown path gets, so
    // it does not show that ".." was resolved. The policy is expected on the HTML answers and on
    // no others.
    Case const cases[] = {
        {"velm://localhost/", document, "text/html", true},
        {"velm://localhost", document, "text/html", true},
        {"velm://localhost/index.html", document, "text/html", true},
        {"velm://localhost/assets/index-xyz.css?x=1#top", "body{margin:0}", "text/css", false},
        {"velm://localhost/settings", document, "text/html", true},
        {"velm://localhost/index%2Ehtml", document, "text/html", true},
        {"velm://localhost/assets/../index.html", document, "text/html", true},
        {"velm://localhost/./assets//index-abc.js", "import('./window-def.js');", "text/javascript", false},
        {"velm://localhost\\assets\\window-def.js", "export const w = 1;", "text/javascript", false},
        {"velm://localhost/guide", "<!doctype html><p>guide</p>", "text/html", true},
        {"velm://localhost/guide/", "<!doctype html><p>guide</p>", "text/html", true},
        {"velm://localhost/vite.svg", fixture.files["/vite.svg"], "image/svg+xml", false},
        {"velm://localhost/broken.js", document, "text/html", true},  // a damaged record counts as absent
        {"velm://localhost/%FF%FE", document, "text/html", true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.url);
        AssetResponse r = get(c.url);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(text_of(r.body), c.body);
        EXPECT_EQ(header(r, "Content-Type"), c.mime);
        EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), "velm://localhost");
        EXPECT_EQ(header(r, "Content-Security-Policy") != "(absent)", c.has_policy);
    }
}

// Both extensions must give the same type, although the two files start with different signatures.
TEST_F(AssetsTest, FontsOfBothFormatsAreWoff)
{
    for (char const* ext : {"woff2", "woff"}) {
        SCOPED_TRACE(ext);
        AssetResponse r = get(std::string("velm://localhost/assets/be-vietnam-pro-latin-400-normal-AbCd1234.") + ext);
        EXPECT_EQ(header(r, "Content-Type"), "application/font-woff");
    }
}

// The hashes appear in table order directly after 'self' in script-src, and the other directives
// match the release policy unchanged.
TEST_F(AssetsTest, PagePolicyCarriesTheScriptHashesAfterSelf)
{
    EXPECT_EQ(header(get("velm://localhost/"), "Content-Security-Policy"),
        "default-src 'self'; object-src 'none'; base-uri 'none'; frame-ancestors 'none'; "
        "img-src 'self' blob: data:; font-src 'self'; style-src 'self' 'unsafe-inline'; "
        "script-src 'self' 'sha256-main' 'sha256-window'; connect-src ipc: http://ipc.localhost");
}

TEST_F(AssetsTest, NoDocumentAnswers500WithThePath)
{
    // The .woff key is a prefix of the .woff2 key and so sorts before it, which makes it the first
    // record. The assertion below guards that assumption, since the test needs a table without any
    // document to fall back on.
    std::vector<EmbeddedAsset> only_script(fixture.assets.begin(), fixture.assets.begin() + 1);
    ASSERT_EQ(only_script[0].key, "/assets/be-vietnam-pro-latin-400-normal-AbCd1234.woff");
    AssetSource empty({only_script, fixture.hashes, fixture.pages});
    // Neither the path nor the fallback document exists here. The message names the path without
    // its outer slashes, so /nothing/ is reported as nothing.
    AssetResponse r = serve_app_asset(empty, policy, "velm://localhost/nothing/");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(text_of(r.body), "asset not found: nothing");
    EXPECT_EQ(header(r, "Content-Type"), "text/plain");
}

// A key has one leading slash, and empty and "." segments vanish: a//b/./c becomes /a/b/c. Because
// ".." is kept as an ordinary segment, a path containing it cannot climb to another key.
TEST(AssetKeyFromPath, SegmentsAreNormalisedButDotDotStays)
{
    struct Case { char const* path; char const* key; };
    Case const cases[] = {
        {"index.html", "/index.html"},
        {"a//b/./c", "/a/b/c"},
        {"a\\b", "/a/b"},
        {"assets/../index.html", "/assets/../index.html"},
        {"", "/"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(asset_key_from_path(c.path), c.key) << c.path;
}

// Content outranks the name: PNG bytes win over .bin, and an HTML doctype wins over .js despite
// leading spaces and capitals. Where the content says nothing the extension decides, and an
// unknown or absent extension gives text/html.
TEST(AssetMimeType, SignatureFirstExtensionSecond)
{
    auto bytes = [](std::string_view s) { return std::vector<unsigned char>(s.begin(), s.end()); };
    struct Case { std::string content; char const* path; char const* mime; };
    Case const cases[] = {
        {"\x89PNG\r\n\x1a\nxxxx", "/picture.bin", "image/png"},
        {"  <!DOCTYPE HTML><p>", "/page.js", "text/html"},
        {"<svg/>", "/a.svg", "image/svg+xml"},
        {"<html>", "/a.svg", "image/svg+xml"},  // .svg is never sniffed
        {"x", "/a.mjs", "text/javascript"},
        {"x", "/a.json", "application/json"},
        {"x", "/a.jsonld", "application/ld+json"},
        {"x", "/a.ico", "image/vnd.microsoft.icon"},
        {"x", "/a.unknown", "text/html"},
        {"x", "/no-extension", "text/html"},
        {"plain words", "/a.txt", "text/plain"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(asset_mime_type(bytes(c.content), c.path), c.mime) << c.path;
}

// A policy without script-src gains one that starts with 'self', and an existing 'self' is not
// repeated. Adding hashes also tidies the spacing around directives. With no hashes the policy
// stays as it was, so 'none' is not joined by 'self'.
TEST(PolicyWithHashes, MissingScriptSrcIsCreatedAndSelfAddedOnce)
{
    std::vector<std::string> hashes = {"'sha256-a'"};
    EXPECT_EQ(policy_with_hashes("default-src 'self'", hashes), "default-src 'self'; script-src 'self' 'sha256-a'");
    EXPECT_EQ(policy_with_hashes(" script-src  'self' ;img-src data:", hashes), "script-src 'self' 'sha256-a'; img-src data:");
    EXPECT_EQ(policy_with_hashes("script-src 'none'", {}), "script-src 'none'");
}
