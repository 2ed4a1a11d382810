/*
 * Keeps a named pipe from blocking its reader by opening and closing the write end from a
 * background thread until destruction.
 */
#include "support/fifo_unblocker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FifoUnblocker::FifoUnblocker(std::filesystem::path path)
    : m_path(std::move(path))
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    EXPECT_EQ(::mkfifo(m_path.c_str(), 0600), 0);
    // Started only once the pipe exists.
    m_writer = std::thread([this] {
        while (!m_stop.load()) {
            // Succeeds only while a reader has the pipe open.
            int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

FifoUnblocker::~FifoUnblocker()
{
    // Must come before the join, which would otherwise wait for ever on the loop.
    m_stop = true;
    m_writer.join();
}
