#include "update/updater.h"

#include "lib/files.h"
#include "lib/uuid.h"
#include "update/semver.h"
#include "update/updater_failure.h"
#include "update/updater_minisign.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <vector>

namespace {

Result<void> check_configuration(UpdaterSettings const& settings)
{
    if (settings.pubkey.empty())
        return internal(update_messages::updater_no_pubkey);
    if (settings.endpoint.empty())
        return internal(update_messages::updater_no_endpoint);
    if (!is_https_url(settings.endpoint))
        return internal(update_messages::updater_endpoint_not_https);
    return {};
}

// The "version:" token of a trusted comment; tokens are separated by
// blanks or tabs. None when there is not exactly one.
std::optional<std::string> signed_version(std::string_view comment)
{
    std::optional<std::string> found;
    size_t position = 0;
    while (position < comment.size()) {
        size_t end = comment.find_first_of(" \t", position);
        std::string_view token = comment.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
        if (token.starts_with("version:")) {
            if (found)
                return std::nullopt;
            found = std::string(token.substr(8));
        }
        if (end == std::string_view::npos)
            break;
        position = end + 1;
    }
    return found;
}

// "<name>.bak" becomes the running executable's inode: a hard link, so the
// old program stays whole on disk; a copy where links are not allowed.
Result<void> keep_backup(std::filesystem::path const& executable, std::filesystem::path const& backup)
{
    remove_quietly(backup);
    if (!link_file(executable, backup).is_error())
        return {};
    if (auto copied = copy_file_synced(executable, backup, CopiedFile::Program); copied.is_error())
        return updater_file_failure(update_messages::install_keep_old_failed, copied.error());
    return {};
}

}

Result<std::optional<ReleaseManifest>> check_for_update(UpdaterSettings const& settings, long timeout_ms,
    std::atomic<bool> const* cancel)
{
    TRY(check_configuration(settings));
    TRY(parse_minisign_public_key(settings.pubkey));
    auto running = parse_semver(settings.running_version);
    if (!running)
        return internal("the running version " + settings.running_version + " is not a semantic version");

    FetchOptions options;
    options.timeout_ms = timeout_ms;
    options.max_bytes = limits::update_manifest_max_bytes;
    options.test_ca_file = settings.test_ca_file;
    options.user_agent = "VELM-Compact/" + settings.running_version;
    options.cancel = cancel;
    std::string body = TRY(fetch_to_memory(settings.endpoint, options));
    ReleaseManifest manifest = TRY(parse_release_manifest(body, settings.platform));
    if (!is_newer_version(*parse_semver(manifest.version), *running))
        return std::optional<ReleaseManifest>();
    return std::optional<ReleaseManifest>(std::move(manifest));
}

Result<void> verify_update_package(UpdaterSettings const& settings, ReleaseManifest const& release, std::filesystem::path const& file)
{
    MinisignPublicKey key = TRY(parse_minisign_public_key(settings.pubkey));
    MinisignSignature signature = TRY(parse_minisign_signature(release.signature));
    TRY(verify_minisign_file(key, signature, file));
    // Only now is the trusted comment known to come from the key's owner.
    auto version = signed_version(signature.trusted_comment);
    if (!version || *version != release.version)
        return internal("signature: the signed version does not match the offered version " + release.version);
    auto signed_semver = parse_semver(*version);
    auto running = parse_semver(settings.running_version);
    if (!signed_semver || !running || !is_newer_version(*signed_semver, *running))
        return internal("signature: the signed version " + *version + " is not newer than the running version " + settings.running_version);
    return {};
}

Result<DownloadedPackage> download_update(UpdaterSettings const& settings, ReleaseManifest const& release,
    std::filesystem::path const& folder, long timeout_ms, FetchProgress const& progress, std::atomic<bool> const* cancel)
{
    TRY(check_configuration(settings));
    if (auto made = create_folders_synced(folder); made.is_error())
        return updater_file_failure(update_messages::download_folder_failed, made.error());
    DownloadedPackage package;
    package.file = folder / ("velm-update-" + new_uuid_v4() + ".part");
    auto created = create_new_file(package.file, 0600);
    if (created.is_error())
        return updater_file_failure(update_messages::download_file_failed, created.error());
    FileDescriptor out = created.release_value();
    // Held from the file's first moment, so no start-up takes it for
    // abandoned; the duplicate keeps the lock once `out` is closed.
    if (::flock(out.get(), LOCK_EX | LOCK_NB) == 0)
        package.in_use = std::make_shared<FileDescriptor>(::fcntl(out.get(), F_DUPFD_CLOEXEC, 0));

    auto fail = [&](AppError failure) -> Result<DownloadedPackage> {
        discard_download(package);
        return failure;
    };
    FetchOptions options;
    // A package of tens of megabytes on a slow line takes longer than the
    // time-out: only connecting and a server gone silent are bounded.
    options.timeout_ms = timeout_ms;
    options.timeout_scope = TimeoutScope::ConnectAndSilence;
    // The manifest's size is the cap: a body longer than announced is refused
    // while it arrives, not after it has filled the disk.
    options.max_bytes = std::min(release.package_size, limits::update_package_max_bytes);
    options.test_ca_file = settings.test_ca_file;
    options.user_agent = "VELM-Compact/" + settings.running_version;
    options.cancel = cancel;
    // Without a Content-Length header the page would show no percentage; the
    // manifest's size is exact (anything else is refused below), so it stands in.
    FetchProgress announced = progress;
    if (progress.started)
        announced.started = [&progress, size = release.package_size](std::optional<uint64_t> length) {
            progress.started(length ? length : std::optional<uint64_t>(size));
        };
    auto received = fetch_to_file(release.package_url, options, out.get(), announced);
    if (received.is_error())
        return fail(received.release_error());
    package.size = received.value();
    if (package.size != release.package_size)
        return fail(internal("network: the download ended early after " + std::to_string(package.size) + " of "
            + std::to_string(release.package_size) + " bytes"));
    // close(2) reports what a delayed write error would otherwise hide.
    if (::fsync(out.get()) != 0 || ::close(out.release()) != 0)
        return fail(updater_errno_failure(update_messages::package_write_failed));
    if (auto verified = verify_update_package(settings, release, package.file); verified.is_error())
        return fail(verified.release_error());
    return package;
}

Result<std::filesystem::path> install_update(UpdaterSettings const& settings, ReleaseManifest const& release,
    DownloadedPackage const& package, std::filesystem::path const& executable)
{
    std::filesystem::path const folder = executable.parent_path();
    std::string const name = executable.filename().string();
    std::filesystem::path const staged = folder / ("." + name + ".update-" + new_uuid_v4().substr(0, 8));
    std::filesystem::path const backup = folder / (name + ".bak");

    if (auto copied = copy_file_synced(package.file, staged, CopiedFile::Program); copied.is_error())
        return updater_file_failure(update_messages::install_copy_failed, copied.error());
    auto fail = [&](AppError failure) -> Result<std::filesystem::path> {
        remove_quietly(staged);
        return failure;
    };
    // What is renamed over the program is exactly what was verified.
    if (auto verified = verify_update_package(settings, release, staged); verified.is_error())
        return fail(verified.release_error());
    if (auto kept = keep_backup(executable, backup); kept.is_error())
        return fail(kept.release_error());
    if (auto renamed = rename_file(staged, executable); renamed.is_error())
        return fail(updater_file_failure(update_messages::install_rename_failed, renamed.error()));
    if (auto synced = sync_folder(folder); synced.is_error())
        return updater_file_failure(update_messages::install_folder_sync_failed, synced.error());
    return executable;
}

void discard_download(DownloadedPackage const& package)
{
    remove_quietly(package.file);
}

bool is_update_package_name(std::string_view name)
{
    constexpr std::string_view prefix = "velm-update-", suffix = ".part";
    return name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix);
}

std::vector<std::string> remove_abandoned_update_packages(std::filesystem::path const& folder)
{
    std::vector<std::string> removed;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return removed;
    for (std::filesystem::directory_iterator end; entries != end; entries.increment(error)) {
        if (error)
            break;
        std::string name = entries->path().filename().string();
        std::error_code status;
        if (!is_update_package_name(name) || !entries->is_regular_file(status) || entries->is_symlink(status))
            continue;
        auto file = open_for_reading(entries->path(), FinalLink::Refuse);
        // Held by a process: a download still running, or waiting for its install.
        if (file.is_error() || ::flock(file.value().get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (auto gone = remove_file(entries->path()); !gone.is_error() && gone.value())
            removed.push_back(std::move(name));
    }
    return removed;
}
