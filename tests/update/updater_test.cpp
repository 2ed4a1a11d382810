// The self-updater against loopback HTTPS servers: releases made by
// tools/make-release.sh with a minisign key pair and a test CA made here,
// served by `openssl s_server`. Each refusal is checked for the word the
// page sorts it by.
#include "app/dispatcher.h"
#include "update/journal.h"
#include "update/updater.h"
#include "update/updater_manifest.h"
#include "update/updater_minisign.h"

#include "support/db_helpers.h"
#include "support/loopback_https.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>
#include <random>

namespace fs = std::filesystem;

namespace {

// A "program" of 300 KiB: several chunks on the wire.
std::string program_bytes(unsigned seed)
{
    // The seed is fixed, so a given number yields the same program on each run: 2 for the current
    // release, 3 for the older one used by the downgrade case.
    std::mt19937 random(seed);
    std::string bytes(300 * 1024, '\0');
    // Keeps the low eight bits of each draw, so zero bytes and line feeds turn up too and the
    // content has to be handled as binary throughout.
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// Keys, servers and releases are built once for the suite and shared, while each test works in its
// own `local` folder. A test usually goes from `settings_for` to `found`, then `download`, then
// `install_update`. Since the site is shared, a test that needs an altered release should use a
// variant folder of its own instead of changing one that others read.
class UpdaterTest : public ::testing::Test {
protected:
    // Pointers, because the objects can only be built in `SetUpTestSuite`, in a fixed order, and
    // must be gone again in `TearDownTestSuite`.
    static inline TempDataFolder* work = nullptr;
    static inline LoopbackHttpsServer* server = nullptr;
    // Serves the same site folder as `server` but with another certificate and key, so a refusal
    // here is about the certificate and not the content.
    static inline LoopbackHttpsServer* rogue = nullptr;
    static inline std::string new_program;

    static fs::path keys() { return work->path() / "keys"; }
    static fs::path site() { return work->path() / "site"; }
    static std::string pubkey(char const* name) { return base64_of_file(keys() / name); }

    // A release under site()/<variant>, made by the release script.
    static void make_release(std::string const& variant, std::string const& version, std::string const& program,
        std::string const& extra = "")
    {
        // The file name carries the variant, so releases don't overwrite each other's program. The
        // call below needs its leading `::`, because inside the class the plain name finds this
        // member, which hides the free function.
        fs::path exe = work->path() / ("program-" + variant);
        write_file_bytes(exe, program);
        ::make_release(exe, version, keys() / "minisign.key", server->url(variant), site() / variant, extra);
    }
    // Must stay in step with the endpoint path built in `settings_for`, or edits made here would
    // not be what the updater fetches.
    static fs::path manifest(std::string const& variant) { return site() / variant / "releases" / "latest.json"; }
    static fs::path package(std::string const& variant, std::string const& version)
    {
        // Version 0.2.0 gives `velm-0.2.0-` followed by the platform key. The name has to match
        // the file the release script writes, because the broken variants are made by rewriting
        // that file in place.
        return site() / variant / ("velm-" + version + "-" + std::string(update_platform_key()));
    }

    static void SetUpTestSuite()
    {
        // The order matters: the servers are given paths to keys and a site folder that must exist
        // by then, and `make_release` asks `server` for the URL to put into the release.
        work = new TempDataFolder();
        make_test_keys(keys());
        fs::create_directories(site());
        server = new LoopbackHttpsServer(site(), keys() / "server.pem", keys() / "server.key");
        rogue = new LoopbackHttpsServer(site(), keys() / "rogue.pem", keys() / "rogue.key");
        new_program = program_bytes(2);

        make_release("good", "0.2.0", new_program);
        make_release("legacy", "0.2.0", new_program, "--legacy");
        // Equal to the running version set in `settings_for`, so this release must not count as an
        // update.
        make_release("same", "0.1.5", new_program);

        make_release("tampered", "0.2.0", new_program);
        std::string bytes = read_file_bytes(package("tampered", "0.2.0"));
        // Flips one bit and keeps the length, so a size check cannot notice it and only the
        // signature can.
        bytes[bytes.size() / 2] ^= 0x01;
        write_file_bytes(package("tampered", "0.2.0"), bytes);

        // The trusted comment edited by hand: its global signature breaks.
        make_release("comment", "0.2.0", new_program);
        {
            // The suffix is added to the string because `/` on a path would make `.minisig` a
            // child of the package instead of part of its name.
            fs::path sig = package("comment", "0.2.0").string() + ".minisig";
            write_file_bytes(sig, replace_all(read_file_bytes(sig), "version:0.2.0", "version:0.2.1"));
            // The updater takes the signature from the manifest, where it stands as the base64 of
            // the `.minisig` file. Editing that file alone would change nothing, so the new
            // encoding is spliced into the manifest as well.
            std::string encoded = base64_of_file(sig);
            std::string text = read_file_bytes(manifest("comment"));
            // The searched text is 14 characters long, so `at` lands on the first character of the
            // value. The value ends at the next quote, as base64 contains none. This relies on the
            // script's exact spacing after the colon.
            size_t at = text.find("\"signature\": \"") + 14;
            text.replace(at, text.find('"', at) - at, encoded);
            write_file_bytes(manifest("comment"), text);
        }

        // An older signed package offered as a newer version.
        make_release("downgrade", "0.1.4", program_bytes(3));
        // Only the manifest's claim changes; the package and its signature are still those of
        // 0.1.4. As 0.2.0 is above the running 0.1.5, the check offers it and the refusal has to
        // come from the download.
        write_file_bytes(manifest("downgrade"), replace_all(read_file_bytes(manifest("downgrade")), "\"version\": \"0.1.4\"", "\"version\": \"0.2.0\""));

        // The manifest promises more bytes than the server has, or fewer.
        make_release("truncated", "0.2.0", new_program);
        // The manifest still says 307200 bytes while 306200 are served here, and 312200 in the
        // oversized case below. The two are refused with different words.
        write_file_bytes(package("truncated", "0.2.0"), new_program.substr(0, new_program.size() - 1000));
        make_release("oversized", "0.2.0", new_program);
        write_file_bytes(package("oversized", "0.2.0"), new_program + std::string(5000, 'x'));
    }

    static void TearDownTestSuite()
    {
        // The servers go first because they serve files out of the folder that `work` holds.
        delete rogue;
        delete server;
        delete work;
    }

    // GoogleTest builds a new fixture object for each test, so downloads and installs of one test
    // are not seen by another.
    TempDataFolder local;
    // The default argument `*server` is evaluated at each call, not when the class is defined, so
    // it is valid in any test once the suite is set up.
    UpdaterSettings settings_for(std::string const& variant, LoopbackHttpsServer const& at = *server) const
    {
        UpdaterSettings settings;
        settings.endpoint = at.url(variant + "/releases/latest.json");
        settings.pubkey = pubkey("minisign.pub");
        settings.test_ca_file = keys() / "ca.pem";
        // Lies between the versions used by the releases: 0.1.4 is older, 0.1.5 is the same and
        // 0.2.0 is newer.
        settings.running_version = "0.1.5";
        return settings;
    }

    ReleaseManifest found(UpdaterSettings const& settings)
    {
        // There are two layers: `must` unwraps the result of the check, and the optional inside is
        // empty when the release is not newer.
        auto release = must(check_for_update(settings, 5000));
        if (!release) {
            // The `ASSERT_` macros need a function returning void, so the failure is recorded here
            // and the throw then ends the test.
            ADD_FAILURE() << "no update found";
            throw std::runtime_error("no update");
        }
        return *release;
    }

    // Hands back the result unopened so that refusal tests can look at the error. `chunks`, when
    // given, is added to and not reset, so the caller starts it at zero.
    Result<DownloadedPackage> download(UpdaterSettings const& settings, ReleaseManifest const& release, uint64_t* chunks = nullptr)
    {
        FetchProgress progress;
        progress.chunk = [chunks](uint64_t n) {
            if (chunks)
                *chunks += n;
        };
        return download_update(settings, release, local.path() / "updates", 10000, progress);
    }

    // `fs::is_empty` throws when the folder is missing, so this also requires that `updates`
    // exists.
    bool download_folder_is_empty() const { return fs::is_empty(local.path() / "updates"); }
};

void expect_refusal(AppError const& error, std::string_view word)
{
    EXPECT_NE(error.message.find(word), std::string::npos) << error.message;
}

// A small tmpfs mounted at `folder` holding the old program, then made
// read-only: the program's folder on a read-only mount. Needs root.
class ReadOnlyProgramFolder {
public:
    ReadOnlyProgramFolder(fs::path folder, std::string_view program) : m_folder(std::move(folder))
    {
        fs::create_directories(m_folder);
        // The 8 MiB limit holds the old program and a 300 KiB new one with room to spare, so a
        // failed install cannot be blamed on a full disk.
        m_mounted = ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=8m") == 0;
        if (!m_mounted)
            return;
        write_file_bytes(m_folder / "velm", program);
        // Remounting changes the flags of the existing mount, which is why the old program has to
        // be written before this step.
        m_read_only = ::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyProgramFolder()
    {
        // Runs only if the mount succeeded, so nothing else is unmounted. `MNT_DETACH` takes the
        // mount away even while a file in it is still open.
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    // False when either mount call failed, as it does without root; the test then skips itself.
    bool ready() const { return m_mounted && m_read_only; }

private:
    fs::path m_folder;
    bool m_mounted = false;
    bool m_read_only = false;
};

}  // namespace

TEST_F(UpdaterTest, GoodReleaseInstallsBesideTheExecutable)
{
    UpdaterSettings settings = settings_for("good");
    ReleaseManifest release = found(settings);
    EXPECT_EQ(release.version, "0.2.0");
    EXPECT_EQ(release.notes, "Sửa lỗi in");
    EXPECT_EQ(release.package_size, new_program.size());

    uint64_t chunks = 0;
    int started = 0;
    // Starts empty so that a missing length can be told from an announced length of zero.
    std::optional<uint64_t> announced;
    FetchProgress progress;
    progress.started = [&](std::optional<uint64_t> length) {
        ++started;
        announced = length;
    };
    progress.chunk = [&](uint64_t n) { chunks += n; };
    DownloadedPackage downloaded = must(download_update(settings, release, local.path() / "updates", 10000, progress));
    EXPECT_EQ(started, 1);
    // The loopback server sends no length: the manifest's exact size is announced.
    EXPECT_EQ(announced, std::optional<uint64_t>(new_program.size()));
    EXPECT_EQ(chunks, new_program.size());  // the progress adds up to the size
    EXPECT_EQ(downloaded.size, new_program.size());

    fs::path install = local.path() / "install";
    write_file_bytes(install / "velm", "old program");
    fs::path installed = must(install_update(settings, release, downloaded, install / "velm"));
    EXPECT_EQ(installed, install / "velm");
    EXPECT_EQ(read_file_bytes(install / "velm"), new_program);
    EXPECT_EQ(read_file_bytes(install / "velm.bak"), "old program");
    struct stat info {};
    ASSERT_EQ(::stat((install / "velm").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the installed file must be
    // executable, which a plain download is not by itself.
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    // The two entries are `velm` and `velm.bak`.
    EXPECT_EQ(std::distance(fs::directory_iterator(install), fs::directory_iterator()), 2);  // no staged copy left
    discard_download(downloaded);
    EXPECT_TRUE(download_folder_is_empty());
}

TEST_F(UpdaterTest, LegacySignatureVerifiesToo)
{
    UpdaterSettings settings = settings_for("legacy");
    // Proves that the release really carries the legacy algorithm; otherwise the download below
    // could pass without trying it.
    EXPECT_EQ(parse_minisign_signature(found(settings).signature).value().algorithm, MinisignAlgorithm::Legacy);
    EXPECT_FALSE(download(settings, found(settings)).is_error());
}

TEST_F(UpdaterTest, SameOrOlderManifestVersionIsNoUpdate)
{
    // Having nothing newer is a success with an empty optional, not an error: `must` would fail
    // the test on an error.
    EXPECT_FALSE(must(check_for_update(settings_for("same"), 5000)).has_value());
}

TEST_F(UpdaterTest, BadPackagesAreRefusedAndLeaveNothing)
{
    // The release itself is good and only the key differs. The check still finds it, since the
    // mismatch is expected to surface at the download.
    UpdaterSettings wrong_key = settings_for("good");
    wrong_key.pubkey = pubkey("other.pub");
    struct Case {
        std::string_view label;
        UpdaterSettings settings;
        std::string_view word;
    };
    Case const cases[] = {
        {"a tampered byte", settings_for("tampered"), "signature"},
        {"another key", wrong_key, "signature"},
        {"an edited trusted comment", settings_for("comment"), "signature"},
        {"an older signed package offered as newer", settings_for("downgrade"), "signature"},
        {"a package shorter than announced", settings_for("truncated"), "network"},
        {"a package longer than announced", settings_for("oversized"), update_messages::update_package_too_large},
    };
    // All cases share one `updates` folder, so the emptiness check at the end also gives the next
    // case a clean start.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = download(c.settings, found(c.settings));
        ASSERT_TRUE(result.is_error());
        expect_refusal(result.error(), c.word);
        EXPECT_TRUE(download_folder_is_empty());
    }
}

TEST_F(UpdaterTest, InstallVerifiesTheStagedCopyAgain)
{
    UpdaterSettings settings = settings_for("good");
    ReleaseManifest release = found(settings);
    DownloadedPackage downloaded = must(download(settings, release));
    std::string bytes = read_file_bytes(downloaded.file);
    // Changes a bit without changing the length, so the size still agrees with the manifest and
    // only a new signature check can catch it.
    bytes[10] ^= 0x40;  // changed on disk after its download was verified
    write_file_bytes(downloaded.file, bytes);
    fs::path install = local.path() / "install";
    write_file_bytes(install / "velm", "old program");
    auto result = install_update(settings, release, downloaded, install / "velm");
    ASSERT_TRUE(result.is_error());
    expect_refusal(result.error(), "signature");
    EXPECT_EQ(read_file_bytes(install / "velm"), "old program");
    // The one entry is the old `velm`: a refused install leaves neither a staged copy nor a
    // backup.
    EXPECT_EQ(std::distance(fs::directory_iterator(install), fs::directory_iterator()), 1);
}

TEST_F(UpdaterTest, ReadOnlyProgramFolderIsToldInVietnameseDownToTheJournalAndTheHistory)
{
    fs::path const install = local.path() / "install";
    ReadOnlyProgramFolder read_only(install, "old program");
    if (!read_only.ready())
        GTEST_SKIP() << "mounting a read-only tmpfs needs root";
    UpdaterSettings settings = settings_for("good");
    ReleaseManifest release = found(settings);
    // Downloads go to `updates`, outside the read-only mount, so this step succeeds and the
    // install is the first to meet the mount.
    DownloadedPackage downloaded = must(download(settings, release));

    // The capture covers `install_update` alone and is closed before any assertion can leave the
    // test.
    testing::internal::CaptureStderr();
    auto installed = install_update(settings, release, downloaded, install / "velm");
    std::string const err = testing::internal::GetCapturedStderr();
    discard_download(downloaded);
    ASSERT_TRUE(installed.is_error());
    std::string const message = installed.error().message;
    // Compared whole, so the system's own wording cannot slip into what the user reads; that text
    // is looked for on stderr instead.
    EXPECT_EQ(message, "Không thể ghi bản cài mới cạnh chương trình: ổ đĩa hoặc thư mục chỉ cho phép đọc.");
    EXPECT_NE(err.find("Read-only file system (os error 30)"), std::string::npos) << err;  // only there
    EXPECT_EQ(read_file_bytes(install / "velm"), "old program");

    // The page passes the text on as it stands (it holds no word the page
    // sorts by) when it marks the install failed.
    AppState state;
    state.register_database(must(init_database(local.path())));
    AppHandle const app{local.path(), "0.1.5"};
    // The string from `dump()` lives until the end of the full expression, so it outlasts the
    // call, and the reply is copied out before it goes. The `*` relies on the command name being
    // known, as an unknown one yields an empty optional.
    auto call = [&](std::string_view name, nlohmann::json const& args) { return *dispatch_command({name, args.dump()}, state, app); };
    // The calls run in the order of an install: prepared, installing, then failed. The same
    // message must afterwards be in both the journal and the single history row.
    ASSERT_TRUE(call("update_prepare_install", {{"targetVersion", "0.2.0"}}).ok);
    ASSERT_TRUE(call("update_mark_installing", {{"targetVersion", "0.2.0"}}).ok);
    CommandReply marked = call("update_mark_install_failed", {{"targetVersion", "0.2.0"}, {"errorMessage", message}});
    ASSERT_TRUE(marked.ok) << marked.json;
    auto journal = must(read_update_journal(local.path()));
    ASSERT_TRUE(journal.has_value());
    EXPECT_EQ(journal->phase, "failed");
    EXPECT_EQ(journal->error_message, message);
    EXPECT_EQ(dump_rows(state.database()->database_path, "SELECT status, error_message FROM software_update_history"),
        (std::vector<std::string>{"'failed'|'" + message + "'"}));
}

TEST_F(UpdaterTest, CheckRefusalsNameWhatFailed)
{
    SilentServer silent;
    UpdaterSettings no_key = settings_for("good");
    no_key.pubkey = "";
    UpdaterSettings no_endpoint = settings_for("good");
    no_endpoint.endpoint = "";
    UpdaterSettings bad_key = settings_for("good");
    bad_key.pubkey = "bm90IGEga2V5";
    UpdaterSettings plain_http = settings_for("good");
    // Same port and path as the good endpoint with only the scheme changed, so the refusal is
    // about `http`.
    plain_http.endpoint = "http://127.0.0.1:" + std::to_string(server->port()) + "/good/releases/latest.json";
    UpdaterSettings untrusted = settings_for("good", *rogue);
    UpdaterSettings system_store = settings_for("good");
    system_store.test_ca_file.reset();  // our test CA is in no system store
    UpdaterSettings silent_settings = settings_for("good");
    silent_settings.endpoint = "https://127.0.0.1:" + std::to_string(silent.port()) + "/releases/latest.json";
    UpdaterSettings closed_port = settings_for("good");
    closed_port.endpoint = "https://127.0.0.1:1/releases/latest.json";
    struct Case {
        std::string_view label;
        UpdaterSettings settings;
        std::string_view word;
    };
    Case const cases[] = {
        {"no public key", no_key, "pubkey"},
        {"no endpoint", no_endpoint, "endpoint"},
        {"a public key that is not one", bad_key, "pubkey"},
        {"an http endpoint", plain_http, "endpoint"},
        {"an untrusted certificate", untrusted, "network"},
        {"a certificate outside the system store", system_store, "certificate"},
        {"a server that never answers", silent_settings, "timed out"},
        {"nothing listening", closed_port, "connect"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        // A steady clock is not moved by changes of the system time. The five-second bound sits
        // well above the 1500 passed to the check, so the silent server has to be given up on
        // instead of waited for.
        auto started = std::chrono::steady_clock::now();
        auto result = check_for_update(c.settings, 1500);
        ASSERT_TRUE(result.is_error());
        expect_refusal(result.error(), c.word);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
}

TEST_F(UpdaterTest, ManifestsThatCannotBeUsedAreRefused)
{
    std::string const good = read_file_bytes(manifest("good"));
    struct Case {
        std::string_view label;
        std::string text;
        std::string_view word;
    };
    // Each entry but the first is the good manifest with one thing replaced. Should the script's
    // format change so that a replacement matches nothing, the text stays valid and the case fails
    // visibly. The size 536870913 is 512 × 1024 × 1024 + 1, the first value over the limit.
    Case const cases[] = {
        {"not JSON", "<html>", "không hợp lệ"},
        {"no version", replace_all(good, "\"version\"", "\"versio\""), "thiếu version"},
        {"version with a prefix", replace_all(good, "\"0.2.0\"", "\"v0.2.0\""), "MAJOR.MINOR.PATCH"},
        {"no entry for this platform", replace_all(good, std::string(update_platform_key()), "windows-x86_64"), "chưa có gói cài"},
        {"an http package", replace_all(good, "https://", "http://"), "https"},
        {"a package over 512 MiB", replace_all(good, "\"size\": " + std::to_string(new_program.size()), "\"size\": 536870913"),
            update_messages::update_package_too_large},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = parse_release_manifest(c.text, update_platform_key());
        ASSERT_TRUE(result.is_error());
        expect_refusal(result.error(), c.word);
    }
    // One byte over the limit. Blanks are not valid JSON either, so the exact message below shows
    // that the size was what stopped it.
    write_file_bytes(site() / "huge" / "releases" / "latest.json", std::string(limits::update_manifest_max_bytes + 1, ' '));
    auto huge = check_for_update(settings_for("huge"), 5000);
    ASSERT_TRUE(huge.is_error());
    EXPECT_EQ(huge.error().message, update_messages::update_manifest_too_large);
}

TEST(ReleaseManifestText, ThePageGetsTheWholeManifestAsCompactJsonThatReadsBackTheSame)
{
    // The raw literal is closed and reopened around the platform key, and its backslashes reach
    // the JSON parser untouched. `extra` holds values that are easily damaged when rewritten: the
    // largest unsigned 64-bit number, a huge double, a control character, quotes in a key and an
    // empty key.
    std::string const text = R"({
        "version": "0.2.0", "notes": "Sửa lỗi \"in\"", "date": null, "level": "recommended",
        "platforms": {")" + std::string(update_platform_key()) + R"(": {"url": "https://example.test/velm", "size": 10, "signature": "YWJj"}},
        "extra": {"khóa \"lạ\"": [1.5, -3, 18446744073709551615, 1e300, true, null, "\u0001"], "": {}}
    })";
    auto manifest = parse_release_manifest(text, update_platform_key());
    ASSERT_FALSE(manifest.is_error()) << manifest.error().message;
    std::string const& raw = manifest.value().raw_json;
    // JSON escapes line feeds inside strings, so a bare one could only come from layout.
    EXPECT_EQ(raw.find('\n'), std::string::npos) << raw;
    // With exceptions turned off, bad input gives a discarded value, which the next assertion
    // reports together with the text.
    auto reread = nlohmann::json::parse(raw, nullptr, false);
    ASSERT_FALSE(reread.is_discarded()) << raw;
    // Compares parsed values, so spacing and key order don't matter.
    EXPECT_EQ(reread, nlohmann::json::parse(text));
}
