// A small tmpfs mounted on a folder for the life of the object: a file
// system whose size is known and which a test can fill.
//
// Root mounts it where it stands. Any other user mounts it inside a user and
// mount namespace of the process's own (what `unshare -Urm` gives a shell),
// which needs no root where the kernel allows unprivileged user namespaces:
// the process enters it at its first such mount and stays in it, mapped onto
// its own user and group, so its files and its child processes (the drivers)
// see the tmpfs and nothing else changes. Entering it needs a process of one
// thread: ctest starts each test in a process of its own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class TmpfsMount {
public:
    // `size` as mount(8) takes it ("8m"); makes `folder` when missing.
    TmpfsMount(std::filesystem::path folder, std::string_view size);
    ~TmpfsMount();
    TmpfsMount(TmpfsMount const&) = delete;
    TmpfsMount& operator=(TmpfsMount const&) = delete;

    bool mounted() const { return m_mounted; }
    // Why it is not mounted, for the test's skip message.
    std::string const& refusal() const { return m_refusal; }

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    std::string m_refusal;
};
