/*
 * Answers the page's calls to find, download and install an update, and to close the handles it
 * was given. A check stores what it found under a number; download, install and close look it up
 * again by that number. The network and install work runs on detached threads, which hold the
 * shared state and post their answers and progress events back to the event loop. A busy flag on
 * each handle, claimed under the shared mutex, keeps two transfers off the same package. When the
 * service is destroyed, posting stops and answers still queued are dropped.
 */
#include "shell/updater_service.h"

#include "contract/json_writer.h"
#include "shell/channel.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The page passes time-outs in milliseconds; absent or odd values fall back
// to the page's own defaults.
long timeout_arg(nlohmann::json const& args, long fallback)
{
    // Zero, negative and non-integer values give the fallback, and large ones are capped at one
    // hour: 20000 stays 20000, 5000000 becomes 3600000.
    auto found = args.find("timeout");
    if (found == args.end() || !found->is_number_integer() || found->get<int64_t>() <= 0)
        return fallback;
    return static_cast<long>(std::min<int64_t>(found->get<int64_t>(), 3'600'000));
}

std::optional<int64_t> integer_arg(nlohmann::json const& args, char const* key)
{
    // A missing key and a value of another type both give none, so callers treat a malformed
    // number as one not given.
    auto found = args.find(key);
    if (found == args.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<int64_t>();
}

// The download's events: {"event":name} and, but for Finished, its data
// object with one member (a count, or null for an unknown length).
std::string event_message(std::string_view event, std::string_view data_key = {}, std::optional<uint64_t> count = {})
{
    JsonWriter out;
    out.begin_object();
    out.key("event");
    out.text(event);
    if (!data_key.empty()) {
        out.key("data");
        out.begin_object();
        out.key(data_key);
        if (count)
            out.unsigned_integer(*count);
        else
            out.null();
        out.end_object();
    }
    out.end_object();
    return out.release();
}

// The message must be JSON already: it is inserted raw, so the page receives an object in
// detail.message and not a string to parse. The id lets the page tell which channel the event
// belongs to.
std::string event_script(int64_t channel, std::string_view message)
{
    JsonWriter detail;
    detail.begin_object();
    detail.key("id");
    detail.integer(channel);
    detail.key("message");
    detail.raw(message);
    detail.end_object();
    return "window.dispatchEvent(new CustomEvent(\"velm:shell-channel\", { detail: " + detail.release() + " }));";
}

void optional_text(JsonWriter& out, std::string const& text)
{
    if (text.empty())
        out.null();
    else
        out.text(text);
}

}

UpdaterSettings updater_settings_from(AppDescription const& description, AppHandle const& app)
{
    // Parsing does not throw: on malformed JSON, or a member that is missing or of the wrong type,
    // the field concerned keeps its default. Of the endpoints, the first alone is read.
    UpdaterSettings settings;
    settings.running_version = app.version;
    auto json = nlohmann::json::parse(description.updater_settings, nullptr, false);
    if (!json.is_discarded() && json.contains("updater") && json["updater"].is_object()) {
        auto const& updater = json["updater"];
        if (updater.contains("endpoints") && updater["endpoints"].is_array() && !updater["endpoints"].empty()
            && updater["endpoints"][0].is_string())
            settings.endpoint = updater["endpoints"][0].get<std::string>();
        if (updater.contains("pubkey") && updater["pubkey"].is_string())
            settings.pubkey = updater["pubkey"].get<std::string>();
#ifdef VELM_UPDATER_TEST_TRUST
        if (updater.contains("testCaFile") && updater["testCaFile"].is_string())
            settings.test_ca_file = updater["testCaFile"].get<std::string>();
#endif
    }
#ifdef VELM_UPDATER_TEST_TRUST
    // Test builds only: the end-to-end program is pointed at a loopback
    // server whose port and keys exist only while its test runs.
    if (char const* endpoint = std::getenv("VELM_TEST_UPDATE_ENDPOINT"))
        settings.endpoint = endpoint;
    if (char const* pubkey = std::getenv("VELM_TEST_UPDATE_PUBKEY"))
        settings.pubkey = pubkey;
    if (char const* ca = std::getenv("VELM_TEST_UPDATE_CA"))
        settings.test_ca_file = std::filesystem::path(ca);
#endif
    return settings;
}

// A found update and, once downloaded, its package.
struct UpdaterService::Handle {
    ReleaseManifest release;
    // Replaced by a download and read by an install. The worker that set busy reads it without the
    // mutex, which holds because close leaves the package of a busy handle alone.
    std::optional<DownloadedPackage> package;
    // The number given out for the latest download, 0 before the first. It comes from the same
    // counter as the handles' numbers but is no key in the map, so closing it finds nothing and
    // still succeeds.
    int64_t bytes_rid = 0;
    bool busy = false;  // a download or an install runs for it

    // The downloaded file goes with the last holder of the handle: a closed
    // handle, a newer download, the end of the program.
    ~Handle()
    {
        if (package)
            discard_download(*package);
    }
};

// What worker threads share with the service; it outlives the service while
// a posted answer is still on its way.
struct UpdaterService::Shared {
    // Workers read the settings and the folder without a lock, so neither may change once the
    // first worker has started.
    UpdaterSettings settings;
    std::filesystem::path download_folder;
    ShellPlatform& platform;
    // Handed by address to the check and the download, so that they can notice the service's end
    // while they run.
    std::atomic<bool> stopping{false};
    std::mutex alive_mutex;  // held while the platform is reached from a worker
    // Guarded by alive_mutex. Once false it stays false, and the platform reference must not be
    // used from then on.
    bool alive = true;
    std::mutex mutex;  // guards handles and next_rid
    std::map<int64_t, std::shared_ptr<Handle>> handles;
    // Counts up without reuse, so the number of a closed handle cannot come to mean a newer one.
    int64_t next_rid = 1;

    Shared(UpdaterSettings s, std::filesystem::path folder, ShellPlatform& p)
        : settings(std::move(s)), download_folder(std::move(folder)), platform(p) {}

    // On the event loop, unless the service is gone by then.
    void post(std::function<void()> task, std::shared_ptr<Shared> const& self)
    {
        // Held across run_on_main, so the destructor waits until this thread has left the
        // platform. The platform must queue the task and not run it inside this call, since the
        // task takes the same mutex.
        std::lock_guard lock(alive_mutex);
        if (!alive)
            return;
        platform.run_on_main([self, task = std::move(task)] {
            bool still = false;
            {
                // Asked again because the service may have ended while the task was queued. The
                // lock is let go before the task runs, so the task may itself post or end the
                // service without blocking on it.
                std::lock_guard lock(self->alive_mutex);
                still = self->alive;
            }
            if (still)
                task();
        });
    }
    void answer(Responder const& respond, bool ok, std::string json, std::shared_ptr<Shared> const& self)
    {
        // The responder is copied into the task, so it is called on the event loop and not on the
        // worker that has the result.
        post([respond, ok, json = std::move(json)] { respond(ok, json); }, self);
    }
    void refuse(Responder const& respond, std::string const& text, std::shared_ptr<Shared> const& self)
    {
        answer(respond, false, json_string(text), self);
    }
};

UpdaterService::UpdaterService(UpdaterSettings settings, std::filesystem::path download_folder, ShellPlatform& platform)
    : m_shared(std::make_shared<Shared>(std::move(settings), std::move(download_folder), platform))
{
}

UpdaterService::~UpdaterService()
{
    // Set before the lock is taken, so running transfers can begin to stop. Taking the lock then
    // waits for a worker in the middle of posting, but not for the workers' own work to end.
    m_shared->stopping.store(true);
    std::lock_guard lock(m_shared->alive_mutex);
    m_shared->alive = false;
}

void UpdaterService::run_async(std::function<void(std::shared_ptr<Shared> const&)> work)
{
    // Detached: a worker holds the shared state, never the service, and
    // reaches the platform only while the service is alive.
    std::thread([shared = m_shared, work = std::move(work)] { work(shared); }).detach();
}

bool UpdaterService::handle(std::string_view name, nlohmann::json const& args, Responder respond)
{
    // False means the name belongs to someone else and the responder has not been used, so the
    // caller must answer. An unknown name under the updater's prefix is still claimed and refused
    // here.
    if (name == "shell.updater.check")
        check(args, std::move(respond));
    else if (name == "shell.updater.download")
        download(args, std::move(respond), false);
    else if (name == "shell.updater.download_and_install")
        download(args, std::move(respond), true);
    else if (name == "shell.updater.install")
        install(args, std::move(respond));
    else if (name == "shell.resources.close")
        close(args, std::move(respond));
    else if (name.starts_with("shell.updater."))
        respond(false, json_string("Operation " + std::string(name) + " is not provided by this shell"));
    else
        return false;
    return true;
}

void UpdaterService::check(nlohmann::json const& args, Responder respond)
{
    long timeout = timeout_arg(args, 12'000);
    run_async([respond, timeout](std::shared_ptr<Shared> const& shared) {
        auto found = check_for_update(shared->settings, timeout, &shared->stopping);
        if (found.is_error())
            return shared->refuse(respond, found.error().message, shared);
        // No update is a success with null, which the page can tell from a failed check.
        if (!found.value())
            return shared->answer(respond, true, "null", shared);
        auto handle = std::make_shared<Handle>();
        handle->release = std::move(*found.release_value());
        int64_t rid = 0;
        {
            std::lock_guard lock(shared->mutex);
            // The handle is stored before the answer is posted, so the number works as soon as the
            // page has it. Each successful find adds a new handle; earlier ones stay until they
            // are closed.
            rid = shared->next_rid++;
            shared->handles.emplace(rid, handle);
        }
        JsonWriter answer;  // a text that is not UTF-8 is written with U+FFFD
        answer.begin_object();
        answer.key("rid");
        answer.integer(rid);
        answer.key("version");
        answer.text(handle->release.version);
        answer.key("currentVersion");
        answer.text(shared->settings.running_version);
        answer.key("date");
        optional_text(answer, handle->release.date);
        answer.key("body");
        optional_text(answer, handle->release.notes);
        answer.key("rawJson");
        if (handle->release.raw_json.empty())
            answer.null();
        else
            answer.raw(handle->release.raw_json);  // our own compact text of the parsed manifest
        answer.end_object();
        shared->answer(respond, true, answer.release(), shared);
    });
}

void UpdaterService::download(nlohmann::json const& args, Responder respond, bool then_install)
{
    auto rid = integer_arg(args, "rid");
    auto channel = integer_arg(args, "onEvent");
    long timeout = timeout_arg(args, 120'000);
    std::shared_ptr<Handle> handle;
    {
        std::lock_guard lock(m_shared->mutex);
        if (rid)
            if (auto found = m_shared->handles.find(*rid); found != m_shared->handles.end())
                handle = found->second;
        // Looking up and claiming happen under one lock, so of two calls for the same handle just
        // one gets past this point. From here the worker has to clear the flag on each way out.
        if (handle && !handle->busy)
            handle->busy = true;
        else if (handle) {
            respond(false, json_string("the update is already being downloaded or installed"));
            return;
        }
    }
    if (!handle) {
        respond(false, json_string("no found update has the handle given"));
        return;
    }
    // Read here on the calling thread, because a worker may reach the platform only through a
    // posted task.
    std::filesystem::path executable = m_shared->platform.executable_path();
    run_async([respond, handle, channel, timeout, then_install, executable](std::shared_ptr<Shared> const& shared) {
        auto send_event = [&](std::string message) {
            // Without a channel number the download runs the same way, silently. The script is
            // built on the worker and evaluated on the event loop.
            if (channel)
                shared->post([shared, script = event_script(*channel, message)] { shared->platform.evaluate_in_page(script); }, shared);
        };
        // Chunks are gathered into one event per 50 ms, so a fast download
        // does not flood the page; their sum stays the bytes received.
        uint64_t pending = 0;
        Clock::time_point last_sent = Clock::now();
        FetchProgress progress;
        progress.started = [&](std::optional<uint64_t> length) {
            send_event(event_message("Started", "contentLength", length));
        };
        progress.chunk = [&](uint64_t bytes) {
            pending += bytes;
            // With 4096 bytes arriving at 20, 40 and 60 ms, the first two are just added up and
            // the third sends one event of 12288.
            if (Clock::now() - last_sent >= std::chrono::milliseconds(50)) {
                send_event(event_message("Progress", "chunkLength", pending));
                pending = 0;
                last_sent = Clock::now();
            }
        };
        auto finish = [&](bool ok, std::string json) {
            {
                std::lock_guard lock(shared->mutex);
                // Cleared before the answer is posted: a page that calls install as soon as it
                // hears of the download would otherwise be refused as busy.
                handle->busy = false;
            }
            shared->answer(respond, ok, std::move(json), shared);
        };

        auto downloaded = download_update(shared->settings, handle->release, shared->download_folder, timeout, progress, &shared->stopping);
        if (downloaded.is_error())
            return finish(false, json_string(downloaded.error().message));
        // The bytes gathered since the last event go out before Finished, or the page's sum would
        // fall short of the length.
        if (pending > 0)
            send_event(event_message("Progress", "chunkLength", pending));
        send_event(event_message("Finished"));
        int64_t bytes_rid = 0;
        {
            std::lock_guard lock(shared->mutex);
            if (handle->package)
                discard_download(*handle->package);  // an earlier download of the same update
            // The package and its number change together under the lock, so an install cannot pair
            // an old number with the new file.
            handle->package = downloaded.release_value();
            bytes_rid = shared->next_rid++;
            handle->bytes_rid = bytes_rid;
        }
        if (!then_install)
            return finish(true, "{\"rid\":" + std::to_string(bytes_rid) + "}");
        // The handle is still busy here, so neither another download nor a close can take the
        // package away during the install.
        auto installed = install_update(shared->settings, handle->release, *handle->package, executable);
        if (installed.is_error())
            return finish(false, json_string(installed.error().message));
        finish(true, "null");
    });
}

void UpdaterService::install(nlohmann::json const& args, Responder respond)
{
    auto rid = integer_arg(args, "rid");
    auto bytes_rid = integer_arg(args, "bytesRid");
    std::shared_ptr<Handle> handle;
    {
        std::lock_guard lock(m_shared->mutex);
        if (rid)
            if (auto found = m_shared->handles.find(*rid); found != m_shared->handles.end())
                handle = found->second;
        if (!handle) {
            respond(false, json_string("no found update has the handle given"));
            return;
        }
        // A package number is optional, but one that is given must name the latest download. If
        // the check gave 1 and two downloads gave 2 and 3, then 2 is refused, while 3 or no number
        // goes on. This test comes before the busy one, so during a first download the page hears
        // that nothing has been downloaded yet.
        if (!handle->package || (bytes_rid && *bytes_rid != handle->bytes_rid)) {
            respond(false, json_string("the update has not been downloaded yet"));
            return;
        }
        if (handle->busy) {
            respond(false, json_string("the update is already being downloaded or installed"));
            return;
        }
        // Claimed in the same locked block as the tests above, so the package they saw is the one
        // the worker installs.
        handle->busy = true;
    }
    std::filesystem::path executable = m_shared->platform.executable_path();
    run_async([respond, handle, executable](std::shared_ptr<Shared> const& shared) {
        auto installed = install_update(shared->settings, handle->release, *handle->package, executable);
        {
            std::lock_guard lock(shared->mutex);
            // The package stays on the handle whether the install worked or not, so a failed one
            // can be tried again without a new download.
            handle->busy = false;
        }
        if (installed.is_error())
            return shared->refuse(respond, installed.error().message, shared);
        shared->answer(respond, true, "null", shared);
    });
}

void UpdaterService::close(nlohmann::json const& args, Responder respond)
{
    // Handles of other resources are none of ours: closing them is a no-op,
    // as before this service existed.
    if (auto rid = integer_arg(args, "rid")) {
        std::lock_guard lock(m_shared->mutex);
        if (auto found = m_shared->handles.find(*rid); found != m_shared->handles.end()) {
            // Removed now unless a transfer still uses it; a worker that has
            // just answered may hold the handle a moment longer.
            if (!found->second->busy && found->second->package) {
                // Deleted at once instead of waiting for the last holder. The reset keeps the
                // handle's destructor from discarding the same package again.
                discard_download(*found->second->package);
                found->second->package.reset();
            }
            // A busy handle leaves the map too, but its worker still holds it: the transfer goes
            // on, and the package goes with the handle when the worker lets go.
            m_shared->handles.erase(found);
        }
    }
    // Success is answered even when the number is missing or unknown, so closing twice is
    // harmless.
    respond(true, "null");
}
