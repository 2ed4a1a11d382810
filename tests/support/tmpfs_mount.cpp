#include "support/tmpfs_mount.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string failed(std::string_view what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

size_t thread_count()
{
    size_t threads = 0;
    for ([[maybe_unused]] auto const& task : fs::directory_iterator("/proc/self/task"))
        ++threads;
    return threads;
}

bool write_proc_file(char const* path, std::string const& text)
{
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool const written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    int const error = errno;
    ::close(fd);
    errno = error;
    return written;
}

// In its own user namespace the process holds every capability over its own
// files. It raises the one it needs only to mount and unmount: a later test
// in the same process is refused what its user is refused, as before.
bool set_effective_capabilities(uint64_t wanted)
{
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    data[0].effective = uint32_t(wanted) & data[0].permitted;
    data[1].effective = uint32_t(wanted >> 32) & data[1].permitted;
    return ::syscall(SYS_capset, &header, data) == 0;
}

constexpr uint64_t mount_capability = uint64_t(1) << CAP_SYS_ADMIN;

// The process's own namespace, entered at most once: there is no way back.
struct OwnNamespace {
    bool tried = false;
    bool entered = false;
    std::string refusal;
};

OwnNamespace& own_namespace()
{
    static OwnNamespace state;
    return state;
}

// Empty when entered, else why not.
std::string enter_own_namespace()
{
    // unshare refuses a process of several threads with a bare EINVAL.
    if (size_t const threads = thread_count(); threads != 1)
        return "this process runs " + std::to_string(threads)
            + " threads, and only a process of one can enter a user namespace: run the test on its own";
    uid_t const uid = ::geteuid();
    gid_t const gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        int const error = errno;
        if (error == ENOSPC)
            return failed("unshare", error) + ": no user namespace is allowed here (user.max_user_namespaces)";
        if (error == EPERM)
            return failed("unshare", error) + ": this system does not let users make user namespaces";
        return failed("unshare", error);
    }
    // Mapped onto themselves: the files it makes keep their owner.
    if (!write_proc_file("/proc/self/setgroups", "deny")
        || !write_proc_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1")
        || !write_proc_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
        return failed("mapping the user into the namespace", errno);
    // What it mounts stays in its namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("making the mounts private", errno);
    if (!set_effective_capabilities(0))
        return failed("lowering the capabilities", errno);
    return {};
}

// mount(2) or umount2(2) in the process's own namespace, with the capability
// it needs raised for the call; errno is the call's.
template<typename Call>
bool in_own_namespace(Call const& call)
{
    if (!set_effective_capabilities(mount_capability))
        return false;
    bool const done = call();
    int const error = errno;
    set_effective_capabilities(0);
    errno = error;
    return done;
}

}  // namespace

TmpfsMount::TmpfsMount(fs::path folder, std::string_view size)
    : m_folder(std::move(folder))
{
    fs::create_directories(m_folder);
    std::string const options = "size=" + std::string(size);
    auto mount_tmpfs = [&] { return ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, options.c_str()) == 0; };
    OwnNamespace& own = own_namespace();
    if (!own.entered) {
        m_mounted = mount_tmpfs();
        if (m_mounted)
            return;
        if (errno != EPERM) {
            m_refusal = "cannot mount a tmpfs here (" + failed("mount", errno) + ")";
            return;
        }
        if (!own.tried) {
            own.tried = true;
            own.refusal = enter_own_namespace();
            own.entered = own.refusal.empty();
        }
        if (!own.entered) {
            m_refusal = "cannot mount a tmpfs: this user may not, and not in a user namespace of its own either ("
                + own.refusal + ")";
            return;
        }
    }
    m_mounted = in_own_namespace(mount_tmpfs);
    if (!m_mounted)
        m_refusal = "cannot mount a tmpfs in this process's user namespace (" + failed("mount", errno) + ")";
}

TmpfsMount::~TmpfsMount()
{
    if (!m_mounted)
        return;
    // Detached: a database the test left open does not hold it.
    auto unmount = [&] { return ::umount2(m_folder.c_str(), MNT_DETACH) == 0; };
    if (own_namespace().entered)
        in_own_namespace(unmount);
    else
        unmount();
}
