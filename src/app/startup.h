// The headless part of the setup hook, shared by the program and the
// headless driver: the data folder, the database and (around it) the update
// journal's steps. The program registers the Database it returns; a failure
// text stops start-up through exit_on_setup_failure.
#pragma once

#include "app/app_messages.h"
#include "app/app_state.h"
#include "db/database.h"
#include "lib/error.h"

#include <string>

// The text that stops start-up: one of startup_messages
// (app/app_messages.h), most followed by an error's debug form.
struct SetupFailure {
    std::string text;
};

// The registered-to-be Database, or the text that stops start-up.
using SetupOutcome = Result<Database, SetupFailure>;

// The handle the headless driver runs with: the data folder resolved as the
// program resolves it, and the package version.
AppHandle headless_app_handle();

// Every step in the hook's order; the first failure ends it.
SetupOutcome setup_core(AppHandle const& app);

// Writes the setup-failure line to standard error and ends the process with
// exit code 101, as a failed setup hook does.
[[noreturn]] void exit_on_setup_failure(std::string const& text);

// Picture payloads make replies of tens of megabytes. Keeping freed memory in
// the heap for the next call, instead of handing it back to the kernel and
// faulting fresh pages in again, makes a repeated large call several times
// faster; the price is that the process keeps its peak heap.
void keep_freed_memory_for_reuse();

// Hands the kept free heap back to the kernel; the program calls it once its
// commands have been quiet for a moment, so an idle window holds no peak.
void return_freed_memory();
