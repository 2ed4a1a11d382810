// The self-updater, headless: check the release manifest at the configured
// endpoint, download the package for this platform with progress, verify
// its minisign signature and the version its trusted comment names, and
// install it over the running executable. The shell runs these on worker
// threads and answers the page; nothing here touches a window.
//
// Trust rests on two build settings, the endpoint and the public key. A
// package is installed only when:
//   (1) its signature verifies with the configured key (key id, signature
//       over the bytes, global signature over the trusted comment);
//   (2) the trusted comment names exactly the manifest's version, and that
//       version ranks above the running one, so an older signed package
//       offered as a newer version is refused;
//   (3) the bytes renamed over the executable are the bytes verified: the
//       staged copy is verified again before the rename.
#pragma once

#include "lib/error.h"
#include "update/update_messages.h"
#include "update/updater_fetch.h"
#include "update/updater_manifest.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct UpdaterSettings {
    std::string endpoint;  // https address of the release manifest
    std::string pubkey;    // base64 of a minisign public-key file
    // None: the system's CA store. Only test builds and tests set one.
    std::optional<std::filesystem::path> test_ca_file;
    std::string running_version;
    std::string platform = std::string(update_platform_key());
};

// None when the manifest's version does not rank above the running one.
// Errors name what is missing ("pubkey", "endpoint") or what failed
// ("network", "timed out", ...).
Result<std::optional<ReleaseManifest>> check_for_update(UpdaterSettings const& settings, long timeout_ms,
    std::atomic<bool> const* cancel = nullptr);

class FileDescriptor;

// A package file is in use while some process holds an exclusive flock(2)
// on it: taken when the file is made, held by every copy of its
// DownloadedPackage until the last one goes (close-on-exec, so the restart
// into the new version lets go of it). A package nobody holds belongs to a
// finished, failed or abandoned update; start-up removes it.
struct DownloadedPackage {
    std::filesystem::path file;  // in the download folder, removed by discard_download
    uint64_t size = 0;
    std::shared_ptr<FileDescriptor> in_use;  // the locked descriptor
};

// "velm-update-{uuid}.part", the name form of a package file.
bool is_update_package_name(std::string_view file_name);

// Removes each package file of `folder` that no process holds (see
// DownloadedPackage); a download in progress, or one waiting for its
// install, is held and stays. Nothing else in the folder is touched.
// Answers the names removed.
std::vector<std::string> remove_abandoned_update_packages(std::filesystem::path const& folder);

// Downloads into a new file of `folder` and verifies it; on any failure the
// file is gone. progress.chunk sees every byte written, so the chunks add
// up to the package's size.
Result<DownloadedPackage> download_update(UpdaterSettings const& settings, ReleaseManifest const& release,
    std::filesystem::path const& folder, long timeout_ms, FetchProgress const& progress, std::atomic<bool> const* cancel = nullptr);

// The signature checks (1) and (2) above, on a file.
Result<void> verify_update_package(UpdaterSettings const& settings, ReleaseManifest const& release,
    std::filesystem::path const& file);

// Writes the package beside `executable` (same folder, so the same file
// system), fsyncs it, verifies that copy, keeps the old executable as
// "<name>.bak" and renames the copy over the executable, then fsyncs the
// folder. Answers the installed path, which a restart must exec: the
// running process's own image is the replaced inode.
Result<std::filesystem::path> install_update(UpdaterSettings const& settings, ReleaseManifest const& release,
    DownloadedPackage const& package, std::filesystem::path const& executable);

void discard_download(DownloadedPackage const& package);

