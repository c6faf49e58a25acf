#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kivbcd::tool {

namespace {

// Tests ask for every file under a temporary name, the way of file systems
// without unnamed files.
bool UnnamedFiles() {
    static const bool usable = std::getenv("KIVBCD_TEST_NAMED_TEMPORARIES") == nullptr;
    return usable;
}

std::string Directory(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A name beside `path` that no other file of this process takes.
std::string TemporaryName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    static const std::string pid = std::to_string(getpid());
    return path + ".kivbcd-" + pid + "-" + std::to_string(counter.fetch_add(1));
}

// The plain write call: a file in as few system calls as it takes (a batch
// of files spends most of its time in them).
bool WriteAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// An unnamed file is named through its /proc/self/fd link, which works for
// every user (linkat's AT_EMPTY_PATH needs a capability).
bool Link(int fd, const std::string& name) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, link, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Closes `fd`, keeping errno for the message. An unnamed file is closed
// once named or given up: on the file systems that have them, close reports
// no late write errors.
void Close(int fd) {
    const int saved = errno;
    close(fd);
    errno = saved;
}

// A new file that replaces another takes the old one's permissions (a 0600
// file stays private); a new name gets the usual 0666 less the umask.
bool KeepMode(int fd, const OutputTarget& target) {
    return !target.exists || fchmod(fd, target.mode & 07777) == 0;
}

}  // namespace

std::string WriteError(const std::string& name, int error) {
    return "cannot write '" + name + "': " + std::strerror(error);
}

std::optional<std::string> Follow(const std::string& name, OutputTarget& target) {
    target = OutputTarget{};
    std::string path = name;
    // As many links as the kernel follows in one path before it says ELOOP.
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            target.path = path;  // nothing there (yet): the write says why if it cannot
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) {
            target.path = path;
            target.exists = true;
            target.regular = S_ISREG(st.st_mode);
            target.directory = S_ISDIR(st.st_mode);
            target.mode = st.st_mode;
            return std::nullopt;
        }
        char link[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n < 0) return WriteError(name, errno);
        const std::string to(link, static_cast<size_t>(n));
        path = to.front() == '/' ? to : Directory(path) + "/" + to;
    }
    return WriteError(name, ELOOP);
}

std::optional<std::string> CheckKind(const std::string& name, const OutputTarget& target) {
    if (target.directory) return "cannot write '" + name + "': it is a directory";
    if (target.exists && !target.regular)
        return "cannot write '" + name + "': it is not a plain file";
    return std::nullopt;
}

std::optional<std::string> CheckFolder(const std::string& name, const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return WriteError(name, errno);
    if (!S_ISDIR(st.st_mode)) return WriteError(name, ENOTDIR);
    if (access(folder.c_str(), W_OK | X_OK) != 0) return WriteError(name, errno);
    return std::nullopt;
}

std::string FolderOf(const std::string& path) { return Directory(path); }

std::optional<std::string> Rename(const std::string& temporary, const std::string& path) {
    if (std::rename(temporary.c_str(), path.c_str()) == 0) return std::nullopt;
    const std::string error = WriteError(path, errno);
    unlink(temporary.c_str());
    return error;
}

// The bytes written to a new file under a temporary name beside the target
// (O_EXCL makes sure of other processes).
std::optional<std::string> WriteTemporary(const OutputTarget& target, const void* data,
                                          size_t size, std::string& temporary) {
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryName(target.path);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return WriteError(target.path, errno);
    const bool written = KeepMode(fd, target) && WriteAll(fd, data, size);
    const int saved = errno;
    if (close(fd) != 0 || !written) {
        const int fault = written ? errno : saved;
        unlink(temporary.c_str());
        return WriteError(target.path, fault);
    }
    return std::nullopt;
}

std::optional<std::string> WriteWholeInParts(const std::string& name, const NextPart& next) {
    OutputTarget target;
    if (std::optional<std::string> error = Follow(name, target)) return error;
    std::string temporary;
    if (std::optional<std::string> error = WriteTemporary(target, nullptr, 0, temporary))
        return error;
    const int fd = open(temporary.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    std::optional<std::string> fault;
    if (fd < 0) fault = WriteError(target.path, errno);
    for (std::vector<uint8_t> part; !fault;) {
        part.clear();
        fault = next(part);
        if (fault || part.empty()) break;
        if (!WriteAll(fd, part.data(), part.size())) fault = WriteError(target.path, errno);
    }
    if (fd >= 0 && close(fd) != 0 && !fault) fault = WriteError(target.path, errno);
    if (fault) {
        unlink(temporary.c_str());
        return fault;
    }
    return Rename(temporary, target.path);
}

// A file of no name, written and then linked to its name, takes one
// directory operation where a temporary file takes two (create, rename),
// and the kernel does them one at a time for a directory: a batch of 10 000
// EAN-13 PNGs 290 -> 160 ms. The file vanishes by itself when anything
// fails before it is named.
std::optional<std::string> WriteWhole(const OutputTarget& target, const void* data, size_t size,
                                      bool* created) {
    const std::string& path = target.path;
    if (created != nullptr) *created = false;
    const auto viaTemporary = [&]() -> std::optional<std::string> {
        std::string temporary;
        if (std::optional<std::string> error = WriteTemporary(target, data, size, temporary))
            return error;
        if (std::optional<std::string> error = Rename(temporary, path)) return error;
        if (created != nullptr) *created = !target.exists;
        return std::nullopt;
    };
    // EOPNOTSUPP where the file system has no unnamed files, EISDIR or
    // EINVAL from kernels without them; the temporary file's own errors
    // are the ones to report.
    const int fd = UnnamedFiles()
                       ? open(Directory(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)
                       : -1;
    if (fd < 0) return viaTemporary();
    if (!KeepMode(fd, target) || !WriteAll(fd, data, size)) {
        Close(fd);
        return WriteError(path, errno);
    }
    if (!target.exists && Link(fd, path)) {
        Close(fd);
        if (created != nullptr) *created = true;
        return std::nullopt;
    }
    // Not linked for want of /proc (a sandbox may hide it): written again
    // the other way.
    if (!target.exists && errno != EEXIST) {
        Close(fd);
        return viaTemporary();
    }
    // A file of that name, though the target was taken for a new name (made
    // since, or found under another spelling where the file system ignores
    // case): written again as the file that is there now, through its links
    // and with its permissions.
    if (!target.exists) {
        Close(fd);
        OutputTarget now;
        if (std::optional<std::string> error = Follow(path, now)) return error;
        if (!now.exists) return WriteError(path, EEXIST);  // gone again: no loop
        if (std::optional<std::string> error = CheckKind(path, now)) return error;
        return WriteWhole(now, data, size, created);
    }
    // A file of that name: the new one takes a temporary name and is
    // renamed over it.
    std::string temporary;
    bool linked = false;
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
        linked = Link(fd, temporary = TemporaryName(path));
        if (!linked && errno != EEXIST) break;
    }
    Close(fd);
    if (!linked) return WriteError(path, errno);
    return Rename(temporary, path);
}

std::optional<std::string> WriteWhole(const std::string& name, const void* data, size_t size) {
    OutputTarget target;
    if (std::optional<std::string> error = Follow(name, target)) return error;
    return WriteWhole(target, data, size);
}

}  // namespace kivbcd::tool
