#include "output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kivbcd::tool {

namespace {

std::string Reason(const std::string& path, int error) {
    return "cannot write '" + path + "': " + std::strerror(error);
}

// A name beside `path` that no other file of this process takes; O_EXCL
// makes sure of other processes. Created with open's mode and the umask
// like any new file; the plain write and close calls are four system calls
// a file, where stdio and mkstemp make eight (a batch of files spends most
// of its time in them).
int CreateTemporary(const std::string& path, std::string& temporary) {
    static std::atomic<unsigned> counter{0};
    static const std::string pid = std::to_string(getpid());
    const std::string stem = path + ".kivbcd-" + pid + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem + std::to_string(counter.fetch_add(1));
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() {
    if (!temporary_.empty()) unlink(temporary_.c_str());
}

bool OutputFile::Write(const void* data, size_t size, std::string& error) {
    std::string name;
    const int fd = CreateTemporary(path_, name);
    if (fd < 0) {
        error = Reason(path_, errno);
        return false;
    }
    temporary_ = name;
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = Reason(path_, n < 0 ? errno : EIO);
            close(fd);
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    if (close(fd) != 0) {
        error = Reason(path_, errno);
        return false;
    }
    return true;
}

bool OutputFile::Rename(std::string& error) {
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = Reason(path_, errno);
        return false;
    }
    temporary_.clear();
    return true;
}

}  // namespace kivbcd::tool
