#include "tool_test_util.h"

#include <cairo.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace kivbcd::tool::testing {

namespace {

std::string TemporaryName(const char* what) {
    std::string name = std::string("/tmp/kivbcd-tool-test-") + what + "-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    return name;
}

}  // namespace

RunResult RunTool(const std::vector<std::string>& args, const std::string& input,
                  const RunSetup& setup) {
    const std::string inName = TemporaryName("in");
    std::ofstream(inName, std::ios::binary) << input;
    const std::string outName = setup.stdoutPath.empty() ? TemporaryName("out") : setup.stdoutPath;
    const std::string errName = TemporaryName("err");
    std::vector<std::string> argvStrings;
    argvStrings.push_back(KIVBCD_TOOL_PATH);
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The setup's variables first: getenv takes the first of a name.
    std::vector<std::string> envStrings = setup.environment;
    for (char** e = environ; *e != nullptr; ++e) envStrings.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Forked by hand for the memory limit; the child makes only calls that
    // are safe between fork and exec.
    RunResult result;
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(inName.c_str(), O_RDONLY);
        const int out = open(outName.c_str(), O_WRONLY | O_TRUNC);
        const int err = open(errName.c_str(), O_WRONLY | O_TRUNC);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0)
            _exit(127);
        if (setup.memoryLimitMb > 0) {
            const rlimit limit{static_cast<rlim_t>(setup.memoryLimitMb) << 20,
                               static_cast<rlim_t>(setup.memoryLimitMb) << 20};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
        if (setup.fileSizeLimit > 0) {
            // Ignored, the signal makes a write beyond the limit fail with EFBIG.
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            const rlimit limit{static_cast<rlim_t>(setup.fileSizeLimit),
                               static_cast<rlim_t>(setup.fileSizeLimit)};
            if (sigaction(SIGXFSZ, &ignore, nullptr) != 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(127);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pid > 0) {
        int status = 0;
        rusage usage {};
        while (wait4(pid, &status, 0, &usage) < 0) {
        }
        if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
        result.maxRssKb = usage.ru_maxrss;
    }
    if (setup.stdoutPath.empty()) {
        result.out = ReadFile(outName);
        unlink(outName.c_str());
    }
    result.err = ReadFile(errName);
    unlink(inName.c_str());
    unlink(errName.c_str());
    return result;
}

ScratchDir::ScratchDir() {
    std::string name = "/tmp/kivbcd-tool-test-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
}

ScratchDir::~ScratchDir() {
    for (const std::string& file : Files()) unlink(Path(file).c_str());
    rmdir(path_.c_str());
}

std::vector<std::string> ScratchDir::Files() const {
    std::vector<std::string> names;
    DIR* dir = opendir(path_.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    closedir(dir);
    return names;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

bool LoadPng(const std::string& path, Grey& picture) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_t* rgb = cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(surface),
        cairo_image_surface_get_height(surface));
    cairo_t* cr = cairo_create(rgb);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(rgb);
    picture.width = cairo_image_surface_get_width(rgb);
    picture.height = cairo_image_surface_get_height(rgb);
    picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    const unsigned char* data = cairo_image_surface_get_data(rgb);
    const int stride = cairo_image_surface_get_stride(rgb);
    for (int y = 0; y < picture.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t p = row[x];
            const uint32_t grey = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
            picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                           static_cast<size_t>(x)] = static_cast<uint8_t>(grey);
        }
    }
    cairo_surface_destroy(rgb);
    cairo_surface_destroy(surface);
    return true;
}

bool LoadPbm(const std::string& path, Grey& picture) {
    const std::string content = ReadFile(path);
    int width = 0;
    int height = 0;
    int consumed = 0;
    if (std::sscanf(content.c_str(), "P4\n%d %d\n%n", &width, &height, &consumed) != 2 ||
        consumed == 0 || width <= 0 || height <= 0)
        return false;
    const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
    if (content.size() != static_cast<size_t>(consumed) + rowBytes * static_cast<size_t>(height))
        return false;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto byte = static_cast<unsigned char>(
                content[static_cast<size_t>(consumed) + static_cast<size_t>(y) * rowBytes +
                        static_cast<size_t>(x / 8)]);
            if ((byte & (0x80 >> (x % 8))) != 0)
                picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                               static_cast<size_t>(x)] = 0;
        }
    return true;
}

std::vector<DotRun> DarkRuns(const Grey& picture, int y) {
    std::vector<DotRun> runs;
    for (int x = 0; x < picture.width;) {
        if (!picture.Dark(x, y)) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < picture.width && picture.Dark(x, y)) ++x;
        runs.push_back({start, x - start});
    }
    return runs;
}

Span DarkSpan(const Grey& picture, int x) {
    int y = 0;
    while (y < picture.height && !picture.Dark(x, y)) ++y;
    if (y == picture.height) return {-1, -1};
    const int top = y;
    while (y < picture.height && picture.Dark(x, y)) ++y;
    return {top, y};
}

}  // namespace kivbcd::tool::testing
