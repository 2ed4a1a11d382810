// The package download on a slow line: its time-out bounds connecting and a
// server gone silent, never a transfer that keeps moving; the cancel still
// stops it. And the package files: one a process holds (a download in
// progress, or waiting for its install) stays at start-up, one nobody holds
// (a finished, failed or abandoned update) goes. The server is the loopback
// HTTPS server behind a relay that passes its bytes on at a fixed pace.
#include "update/updater.h"

#include "support/file_bytes.h"
#include "support/loopback_https.h"
#include "support/slow_relay.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <set>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// 2 KiB every 25 ms, 80 KiB/s: the 300 KiB package takes at least 3.75 s,
// well past the time-out, while a TLS record (16 KiB at most) completes
// every 200 ms or sooner.
constexpr long timeout_ms = 2000;
constexpr size_t package_bytes = 300 * 1024;
constexpr size_t pace_bytes = 2048;
constexpr auto pace_tick = 25ms;

std::set<std::string> names_in(fs::path const& folder)
{
    std::set<std::string> names;
    if (fs::exists(folder))
        for (auto const& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
    return names;
}

class SlowLineTest : public ::testing::Test {
protected:
    static inline TempDataFolder* work = nullptr;
    static inline LoopbackHttpsServer* server = nullptr;
    static inline SlowRelay* slow = nullptr;
    static inline SlowRelay* stopping = nullptr;
    static inline std::string program;

    static fs::path keys() { return work->path() / "keys"; }
    static fs::path site() { return work->path() / "site"; }

    static void SetUpTestSuite()
    {
        work = new TempDataFolder();
        make_test_keys(keys());
        fs::create_directories(site());
        server = new LoopbackHttpsServer(site(), keys() / "server.pem", keys() / "server.key");
        slow = new SlowRelay(server->port(), pace_bytes, pace_tick);
        stopping = new SlowRelay(server->port(), pace_bytes, pace_tick, 100 * 1024);  // then silent
        std::mt19937 random(7);
        program.resize(package_bytes);
        for (char& c : program)
            c = static_cast<char>(random());
        fs::path exe = work->path() / "program";
        write_file_bytes(exe, program);
        // The manifests are fetched directly; their packages through a relay.
        ::make_release(exe, "0.2.0", keys() / "minisign.key", slow->url("slow"), site() / "slow");
        ::make_release(exe, "0.2.0", keys() / "minisign.key", stopping->url("stopping"), site() / "stopping");
    }

    static void TearDownTestSuite()
    {
        delete stopping;
        delete slow;
        delete server;
        delete work;
    }

    TempDataFolder local;
    fs::path updates() const { return local.path() / "updates"; }

    UpdaterSettings settings_for(std::string const& variant) const
    {
        UpdaterSettings settings;
        settings.endpoint = server->url(variant + "/releases/latest.json");
        settings.pubkey = base64_of_file(keys() / "minisign.pub");
        settings.test_ca_file = keys() / "ca.pem";
        settings.running_version = "0.1.5";
        return settings;
    }

    ReleaseManifest found(UpdaterSettings const& settings)
    {
        auto release = check_for_update(settings, 5000);
        if (release.is_error() || !release.value()) {
            ADD_FAILURE() << "no update found";
            throw std::runtime_error("no update");
        }
        return *release.value();
    }
};

void expect_refusal(AppError const& error, std::string_view word)
{
    EXPECT_NE(error.message.find(word), std::string::npos) << error.message;
}

}  // namespace

TEST_F(SlowLineTest, APackageStillArrivingPastTheTimeOutIsDownloadedWhole)
{
    UpdaterSettings settings = settings_for("slow");
    ReleaseManifest release = found(settings);
    uint64_t received = 0;
    FetchProgress progress;
    progress.chunk = [&](uint64_t bytes) { received += bytes; };
    auto started = std::chrono::steady_clock::now();
    auto downloaded = download_update(settings, release, updates(), timeout_ms, progress);
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(downloaded.is_error()) << downloaded.error().message;
    // The pace makes the transfer longer than the time-out; else this proves nothing.
    EXPECT_GT(took, std::chrono::milliseconds(timeout_ms));
    EXPECT_EQ(downloaded.value().size, program.size());
    EXPECT_EQ(received, program.size());
    EXPECT_EQ(read_file_bytes(downloaded.value().file), program);
    discard_download(downloaded.value());
}

TEST_F(SlowLineTest, ConnectingOrAServerThatFallsSilentEndsAtTheTimeOut)
{
    SilentServer silent;  // takes the connection, never answers the TLS handshake
    ReleaseManifest no_handshake = found(settings_for("slow"));
    no_handshake.package_url = "https://127.0.0.1:" + std::to_string(silent.port()) + "/slow/package";
    struct Case {
        char const* label;
        UpdaterSettings settings;
        ReleaseManifest release;
    } const cases[] = {
        {"no TLS handshake", settings_for("slow"), no_handshake},
        {"silent after 100 KiB", settings_for("stopping"), found(settings_for("stopping"))},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        auto downloaded = download_update(c.settings, c.release, updates(), timeout_ms, FetchProgress {});
        ASSERT_TRUE(downloaded.is_error());
        expect_refusal(downloaded.error(), "timed out");
        EXPECT_EQ(names_in(updates()), std::set<std::string> {});  // the part file went with it
    }
}

TEST_F(SlowLineTest, TheCancelStillStopsATransferThatIsMoving)
{
    UpdaterSettings settings = settings_for("slow");
    ReleaseManifest release = found(settings);
    std::atomic<bool> closing {false};
    FetchProgress progress;
    progress.chunk = [&](uint64_t) { closing = true; };
    auto downloaded = download_update(settings, release, updates(), timeout_ms, progress, &closing);
    ASSERT_TRUE(downloaded.is_error());
    expect_refusal(downloaded.error(), "closing");
    EXPECT_EQ(names_in(updates()), std::set<std::string> {});
}

TEST_F(SlowLineTest, StartUpRemovesOnlyPackagesNoProcessHolds)
{
    UpdaterSettings settings = settings_for("slow");
    ReleaseManifest release = found(settings);
    release.package_url.replace(0, slow->url("").size(), server->url(""));  // at full speed
    // Files the clean-up must leave: the journal's and another name.
    for (char const* other : {"update-journal.json", "update-journal.json.bak", "velm-update-notes.txt"})
        write_file_bytes(updates() / other, "x");

    // While the download runs, its package is held.
    std::set<std::string> during;
    std::vector<std::string> removed_during;
    FetchProgress progress;
    progress.chunk = [&](uint64_t) {
        if (!during.empty())
            return;
        removed_during = remove_abandoned_update_packages(updates());
        during = names_in(updates());
    };
    std::optional<DownloadedPackage> held = must(download_update(settings, release, updates(), timeout_ms, progress));
    std::string const package = held->file.filename().string();
    EXPECT_TRUE(removed_during.empty());
    EXPECT_EQ(during.count(package), 1u);

    // Downloaded and waiting for its install: still held.
    EXPECT_TRUE(remove_abandoned_update_packages(updates()).empty());
    EXPECT_TRUE(fs::exists(held->file));

    // The process that held it is gone (a restart into the new version, or
    // an end without discarding it): the next start removes it, and only it.
    DownloadedPackage left = *held;
    held.reset();
    left.in_use.reset();
    EXPECT_EQ(remove_abandoned_update_packages(updates()), std::vector<std::string> {package});
    EXPECT_EQ(names_in(updates()), (std::set<std::string> {"update-journal.json", "update-journal.json.bak", "velm-update-notes.txt"}));
}
