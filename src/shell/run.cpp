#include "shell/run.h"

#include "config/app_description.h"
#include "app/instance_lock.h"
#include "app/startup.h"
#include "lib/paths.h"
#include "shell/command_line.h"
#include "shell/gtk_shell.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace {

constexpr size_t description_stack_bytes = 8 * 1024 * 1024;

struct DescriptionThread {
    std::optional<AppDescription> description;
    bool panicked = false;
};

void write_stderr(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void* context_thread_main(void* arg)
{
    auto* thread = static_cast<DescriptionThread*>(arg);
    pthread_setname_np(pthread_self(), "app-description");
    try {
        thread->description.emplace(build_app_context(embedded_asset_table()));
    } catch (std::exception const& error) {
        write_stderr(std::string("thread 'app-description' panicked: ") + error.what() + "\n");
        thread->panicked = true;
    } catch (...) {
        write_stderr("thread 'app-description' panicked\n");
        thread->panicked = true;
    }
    return nullptr;
}

// The program is open on this data folder already: its window is asked to
// come to the front; the user is told when it cannot be reached.
[[noreturn]] void end_second_start(std::filesystem::path const& data_dir, AppDescription const& description, ShellOptions const& options)
{
    char const* startup_id = std::getenv("DESKTOP_STARTUP_ID");
    if (!startup_id || !*startup_id)
        startup_id = std::getenv("XDG_ACTIVATION_TOKEN");
    auto woken = wake_running_instance(data_dir, startup_id ? startup_id : "");
    write_stderr(std::string(startup_messages::already_open) + "\n");
    if (woken.is_error() || !woken.value())
        show_start_message(description, options, startup_messages::already_open, StartMessage::Information);
    std::exit(already_open_exit_code);
}

// The lock cannot be had: without it nothing keeps a second window off the
// same data, so the start stops before the window and the database. The
// text says why, on standard error and in a message box.
[[noreturn]] void end_refused_start(std::string const& text, AppDescription const& description, ShellOptions const& options)
{
    write_stderr(text + "\n");
    show_start_message(description, options, text.c_str(), StartMessage::Error);
    std::exit(instance_lock_failed_exit_code);
}

}  // namespace

void run(int argc, char** argv)
{
    keep_freed_memory_for_reuse();
    ShellOptions options;
    options.argc = argc;
    options.argv = argv;

    DescriptionThread thread;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int rc = pthread_attr_setstacksize(&attributes, description_stack_bytes);
    pthread_t handle;
    if (rc == 0)
        rc = pthread_create(&handle, &attributes, context_thread_main, &thread);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        write_stderr(std::string("thread 'main' panicked: unable to create thread with 8MiB stack: ") + std::strerror(rc) + "\n");
        std::_Exit(101);
    }
    pthread_join(handle, nullptr);
    if (thread.panicked || !thread.description) {
        write_stderr("building the application description panicked\n");
        std::_Exit(101);  // nothing is unwound
    }

    static AppDescription const description = std::move(*thread.description);

    // Answered before the lock and the data folder, and without a display.
    char const* const argv0 = argc > 0 ? argv[0] : nullptr;
    CommandLine const command_line = read_command_line(argc, argv, description.identifier.c_str());
    if (command_line.action == CommandLine::Action::Refused) {
        write_stderr(std::string(argv0 ? argv0 : "velm") + ": " + command_line.refusal + "\n" + usage_line(argv0) + "\n");
        std::exit(command_line_refused_exit_code);
    }
    if (command_line.action == CommandLine::Action::Version || command_line.action == CommandLine::Action::Help) {
        std::string const text = command_line.action == CommandLine::Action::Version
            ? description.product_name + " " + description.version + "\n"
            : help_text(argv0, description.identifier.c_str());
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::exit(std::fflush(stdout) == 0 ? 0 : 1);
    }
    options.automation = command_line.automation;
    // These make any WebKit program open a remote-control port on the
    // machine; only a WebDriver session may have one.
    if (!options.automation) {
        unsetenv("WEBKIT_INSPECTOR_SERVER");
        unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
    }

    // One window per data folder, held until the process ends. Without a
    // data folder the setup hook stops the start ("unknown path"); a lock
    // that cannot be had for any other reason stops it here.
    static std::optional<InstanceLock> instance;
    if (auto data_dir = resolve_data_dir()) {
        auto taken = take_instance_lock(*data_dir);
        if (taken.is_error())
            end_refused_start(taken.error().message, description, options);
        else if (!taken.value())
            end_second_start(*data_dir, description, options);
        else
            instance.emplace(std::move(*taken.value()));
        if (instance && instance->wake)
            options.wake_fd = instance->wake->get();
    }
    std::exit(run_gtk_shell(description, options));
}
