// Running the kivbcd tool from the tests and reading back what it wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The address sanitizer holds freed memory back and needs more address space
// than a limit allows: the tests of memory leave those parts out under it.
#if defined(__SANITIZE_ADDRESS__)
#define KIVBCD_TOOL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIVBCD_TOOL_TEST_ASAN 1
#endif
#endif

namespace kivbcd::tool::testing {

struct RunResult {
    int status = -1;  // exit status, or -1 when the tool did not exit normally
    std::string out;
    std::string err;
    long maxRssKb = 0;  // the most memory the run held
};

// How a run differs from the usual one.
struct RunSetup {
    std::string stdoutPath;                // standard output to this file, not captured
    std::vector<std::string> environment;  // NAME=VALUE, beside the test's own
    long memoryLimitMb = 0;                // the process's address space, when not 0
    long fileSizeLimit = 0;                // bytes a file may have, when not 0 (EFBIG beyond)
};

// Runs the tool with the arguments as its argv (no shell) and waits for it;
// `input` is its standard input.
RunResult RunTool(const std::vector<std::string>& args, const std::string& input = "",
                  const RunSetup& setup = {});

// A directory of its own for each test, removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string Path(const std::string& name) const { return path_ + "/" + name; }
    // The names of the files in the directory.
    std::vector<std::string> Files() const;

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// 8-bit grey, 0 black and 255 white, rows top to bottom.
struct Grey {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    uint8_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)];
    }
    bool Dark(int x, int y) const { return At(x, y) < 128; }
};

// PNG through cairo; false when the file is no PNG.
bool LoadPng(const std::string& path, Grey& picture);
// PBM P4; false when the header or the size of the bits is wrong.
bool LoadPbm(const std::string& path, Grey& picture);

// A dark run along one pixel row: first pixel and width.
struct DotRun {
    int x;
    int width;
    bool operator==(const DotRun&) const = default;
};
std::vector<DotRun> DarkRuns(const Grey& picture, int y);

// The rows of column x that are dark, as first row and row after the last
// of the first dark stretch from the top; {-1, -1} when none is.
struct Span {
    int top;
    int bottom;
};
Span DarkSpan(const Grey& picture, int x);

}  // namespace kivbcd::tool::testing
