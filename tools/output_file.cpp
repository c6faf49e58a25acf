#include "output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace kivbcd::tool {

namespace {

std::string Reason(const std::string& path, int error) {
    return "cannot write '" + path + "': " + std::strerror(error);
}

// The permissions a newly created file gets from the process's umask.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() {
    if (stream_ != nullptr) std::fclose(stream_);
    if (!temporary_.empty()) unlink(temporary_.c_str());
}

bool OutputFile::Open(std::string& error) {
    std::vector<char> name(path_.begin(), path_.end());
    const char suffix[] = ".kivbcd-XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = Reason(path_, errno);
        return false;
    }
    temporary_ = name.data();
    if (fchmod(fd, NewFileMode()) != 0 || (stream_ = fdopen(fd, "wb")) == nullptr) {
        error = Reason(path_, errno);
        close(fd);
        return false;
    }
    return true;
}

bool OutputFile::Commit(std::string& error) {
    const bool written = std::ferror(stream_) == 0;
    const int closed = std::fclose(stream_);
    stream_ = nullptr;
    if (!written || closed != 0) {
        error = Reason(path_, errno != 0 ? errno : EIO);
        return false;
    }
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = Reason(path_, errno);
        return false;
    }
    temporary_.clear();
    return true;
}

}  // namespace kivbcd::tool
