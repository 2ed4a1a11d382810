// The shell's self-update service: the page's "shell.updater.*" operations
// over the headless updater (src/update/updater.h). Network and disk work
// runs on a worker thread per operation; every answer and every progress
// event reaches the page on the event loop through ShellPlatform.
//
// Operations (arguments are one JSON object):
//   shell.updater.check {timeout}            null, or an update handle
//       {rid, version, currentVersion, date, body, rawJson}
//   shell.updater.download {rid, timeout, onEvent?}
//       the package, verified; answers {rid} of the downloaded bytes. With
//       onEvent (a number the page chose) the events
//         {event: "Started", data: {contentLength}}   (null when unknown)
//         {event: "Progress", data: {chunkLength}}    (they add up to the size)
//         {event: "Finished"}                         (received and verified)
//       arrive as window events "velm:shell-channel" with detail {id, message}.
//   shell.updater.install {rid, bytesRid?}   installs the downloaded package
//   shell.updater.download_and_install {rid, timeout, onEvent?}
//   shell.resources.close {rid}              releases a handle and its file
// Failures are JSON strings with the words the page sorts them by
// ("pubkey"/"endpoint", "network"/"connect"/"timed out", "signature").
#pragma once

#include "config/app_description.h"
#include "lib/app_handle.h"
#include "shell/responder.h"
#include "update/updater.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class ShellPlatform;

// The self-update settings of the description: the endpoint and the public
// key, build settings both. Only a test build also takes a test CA (and, for
// the end-to-end program, endpoint, key and CA from its environment).
UpdaterSettings updater_settings_from(AppDescription const& description, AppHandle const& app);

class UpdaterService {
public:
    // Packages are downloaded into `download_folder` and installed over the
    // platform's executable_path().
    UpdaterService(UpdaterSettings settings, std::filesystem::path download_folder, ShellPlatform& platform);
    ~UpdaterService();  // stops running transfers; their threads then end on their own
    UpdaterService(UpdaterService const&) = delete;
    UpdaterService& operator=(UpdaterService const&) = delete;

    // For "shell.updater.*" and "shell.resources.close"; false for any other name.
    bool handle(std::string_view name, nlohmann::json const& args, Responder respond);

private:
    struct Handle;
    struct Shared;

    void check(nlohmann::json const& args, Responder respond);
    void download(nlohmann::json const& args, Responder respond, bool then_install);
    void install(nlohmann::json const& args, Responder respond);
    void close(nlohmann::json const& args, Responder respond);
    // Runs `work` on a worker thread; its answer goes out on the event loop.
    void run_async(std::function<void(std::shared_ptr<Shared> const&)> work);

    std::shared_ptr<Shared> m_shared;
};
