// A named pipe in place of a file, and a writer that opens and closes it as
// soon as a reader waits on it: code that opens the pipe blocking then reads
// it as empty instead of hanging the test for ever, so the test fails with
// what it got. A non-blocking open never waits for it.
#pragma once

#include <atomic>
#include <filesystem>
#include <thread>

class FifoUnblocker {
public:
    // Makes the pipe at `path` (whatever was there is removed first).
    explicit FifoUnblocker(std::filesystem::path path);
    ~FifoUnblocker();
    FifoUnblocker(FifoUnblocker const&) = delete;
    FifoUnblocker& operator=(FifoUnblocker const&) = delete;

private:
    std::filesystem::path m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};
