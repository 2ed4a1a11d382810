// A web view backend for the channel's headless tests: it records what the
// services ask of it and runs event-loop tasks when the test says so.
#pragma once

#include "shell/channel.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class FakePlatform : public ShellPlatform {
public:
    std::vector<std::string> scripts;
    int destroyed = 0;
    int restarted = 0;
    std::vector<std::string> revealed;
    std::filesystem::path executable = "/bin/true";

    void evaluate_in_page(std::string script) override { scripts.push_back(std::move(script)); }
    void destroy_window() override { ++destroyed; }
    void restart() override { ++restarted; }
    void reveal_in_file_manager(std::string path, std::function<void(Result<void, Refusal>)> done) override
    {
        revealed.push_back(path);
        done(Result<void, Refusal>{});
    }
    void run_on_main(std::function<void()> task) override
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        m_posted.notify_all();
    }
    std::filesystem::path const& executable_path() const override { return executable; }
    // Without `prints`, printing is refused as by a backend that has none.
    bool prints = false;
    std::vector<PrintRequest> printed;
    void print_page(PrintRequest request, Responder respond) override
    {
        if (!prints) {
            ShellPlatform::print_page(std::move(request), std::move(respond));
            return;
        }
        printed.push_back(std::move(request));
        respond(true, R"({"printed":true,"file":null})");
    }

    // The event loop: runs posted tasks on this thread until `done` holds
    // or the time is up; answers `done`.
    bool run_until(std::function<bool()> const& done, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_mutex);
                if (!m_posted.wait_until(lock, deadline, [&] { return !m_tasks.empty(); }))
                    return done();
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_tasks;
};
