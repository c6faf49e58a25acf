#include "batch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "output_file.h"
#include "sink.h"

namespace kivbcd::tool {

namespace {

constexpr int kDataError = 1;
constexpr int kUsageError = 2;

constexpr const char* kLabelOptions[] = {"width-index", "narrow", "ratio",  "height",
                                         "quiet-zone",  "bar-reduction", "dpi", "scale",
                                         "rotate", "printer", "label", "origin", "copies",
                                         "module-mm"};
constexpr const char* kLabelFlags[] = {"check", "escapes", "gs1-nocheck", "full-ascii",
                                       "no-text", "cut"};

template <class List>
bool Names(const List& list, std::string_view name) {
    for (const char* entry : list)
        if (name == entry) return true;
    return false;
}

struct Line {
    int number;  // from 1, blank lines counted
    std::string data;
    std::string name;
    std::string error;                  // the message when refused
    bool optionError = false;           // refused for an option, not the data
    label::Bytes bytes;                 // the file, or the line's part of one job
    std::vector<std::string> warnings;  // of the label, when made
};

bool ReadAll(const std::string& path, std::string& content, std::string& error) {
    std::FILE* stream = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    const std::string shown = path == "-" ? "standard input" : "'" + path + "'";
    if (stream == nullptr) {
        error = "cannot read " + shown + ": " + std::strerror(errno);
        return false;
    }
    char buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) content.append(buffer, n);
    const bool failed = std::ferror(stream) != 0;
    const int saved = errno;
    if (stream != stdin) std::fclose(stream);
    if (failed) {
        error = "cannot read " + shown + ": " + std::strerror(saved);
        return false;
    }
    return true;
}

bool Blank(std::string_view line) {
    for (const char c : line)
        if (c != ' ' && c != '\t') return false;
    return true;
}

// The data lines: a carriage return before the newline is left out, and
// lines of nothing but spaces and tabs are skipped.
std::vector<Line> SplitLines(const std::string& content) {
    std::vector<Line> lines;
    int number = 0;
    for (size_t at = 0; at < content.size();) {
        size_t end = content.find('\n', at);
        if (end == std::string::npos) end = content.size();
        std::string_view text(content.data() + at, end - at);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        ++number;
        if (!Blank(text)) lines.push_back({number, std::string(text), {}, {}, false, {}, {}});
        at = end + 1;
    }
    return lines;
}

int Digits(int n) {
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

bool SafeInName(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '_' || c == '-';
}

// The progress line on standard error, shown only on a terminal and only
// once a batch has run for a second. A batch of files counts every file
// twice, made and written, since writing them at the end takes longer than
// making them.
class Progress {
public:
    // `lines` labels of `steps` steps each.
    Progress(size_t lines, size_t steps)
        : lines_(lines), steps_(steps), terminal_(isatty(STDERR_FILENO) == 1) {}

    // `done` steps of all.
    void Show(size_t done) {
        if (!terminal_) return;
        const double seconds = Elapsed();
        if (seconds < 1.0) return;
        const double labels = static_cast<double>(done) / static_cast<double>(steps_);
        const double rate = labels / seconds;
        const double left = rate > 0 ? (static_cast<double>(lines_) - labels) / rate : 0;
        std::fprintf(stderr, "\rkivbcd: %zu of %zu, %.0f a second, %.1f s left  ",
                     done / steps_, lines_, rate, left);
        shown_ = true;
    }

    void Clear() {
        if (shown_) std::fputs("\r\033[K", stderr);
    }

private:
    double Elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    size_t lines_;
    size_t steps_;
    bool terminal_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Runs `work(i)` for every i below `count` on all cores, and `tick(done)`
// on this thread about every 200 ms until all are done.
template <class Work, class Tick>
void InParallel(size_t count, Work work, Tick tick) {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t workers = std::min(cores, count);
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < workers; ++t)
        threads.emplace_back([&] {
            for (size_t i; (i = next.fetch_add(1)) < count;) {
                work(i);
                if (done.fetch_add(1) + 1 == count) {
                    const std::lock_guard<std::mutex> lock(mutex);
                    finished.notify_all();
                }
            }
        });
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!finished.wait_for(lock, std::chrono::milliseconds(200),
                                  [&] { return done.load() == count; }))
            tick(done.load());
    }
    for (std::thread& t : threads) t.join();
}

}  // namespace

bool IsLabelOption(std::string_view name) { return Names(kLabelOptions, name); }

bool IsLabelFlag(std::string_view name) { return Names(kLabelFlags, name); }

std::string AsToolMessage(const std::string& message) {
    const std::string_view first = std::string_view(message).substr(0, message.find(' '));
    if (first.size() == message.size() || !(IsLabelOption(first) || IsLabelFlag(first)))
        return message;
    return "--" + message;
}

std::string OutputName(const std::string& pattern, int number, int width, std::string_view data) {
    std::string numberText = std::to_string(number);
    if (static_cast<int>(numberText.size()) < width)
        numberText.insert(0, static_cast<size_t>(width) - numberText.size(), '0');
    std::string safe(data);
    for (char& c : safe)
        if (!SafeInName(c)) c = '_';
    // A leading dot would let the data name "." or "..", climbing out of the
    // pattern's folder, or a hidden file: it becomes an underscore.
    if (!safe.empty() && safe.front() == '.') safe.front() = '_';
    std::string name;
    for (size_t i = 0; i < pattern.size();) {
        if (pattern.compare(i, 3, "{n}") == 0) {
            name += numberText;
            i += 3;
        } else if (pattern.compare(i, 6, "{data}") == 0) {
            name += safe;
            i += 6;
        } else {
            name += pattern[i++];
        }
    }
    return name;
}

int RunBatch(const Batch& batch) {
    std::string content;
    std::string error;
    if (!ReadAll(batch.input, content, error)) {
        std::fprintf(stderr, "kivbcd: %s\n", error.c_str());
        return kDataError;
    }
    std::vector<Line> lines = SplitLines(content);
    if (lines.empty()) return 0;

    // Two lines that would write one file: refused before anything is made.
    const int width = Digits(lines.back().number);
    std::map<std::string, int> firstWriter;
    bool clash = false;
    for (Line& line : lines) {
        line.name = OutputName(batch.pattern, line.number, width, line.data);
        const auto [it, fresh] = firstWriter.emplace(line.name, line.number);
        if (!fresh && !batch.oneJob) {
            std::fprintf(stderr, "kivbcd: line %d: would write '%s' as line %d does\n",
                         line.number, line.name.c_str(), it->second);
            clash = true;
        }
    }
    if (clash) return kDataError;

    // Every line rendered and kept in memory, no file touched; once a line
    // is refused without --keep-going the rest are only checked. (Written
    // as they were made, to unnamed files named at the end, the batch would
    // not need the memory, 4.4 MB for 10 000 EAN-13 PNGs, but held as many
    // files open, and took 199 ms for those where writing all at the end,
    // the writes beside the names the kernel gives one at a time, takes 162.)
    const char* name = batch.symbology->name;
    std::atomic<bool> refused{false};
    Progress progress(lines.size(), batch.oneJob ? 1 : 2);
    InParallel(
        lines.size(),
        [&](size_t i) {
            Line& line = lines[i];
            const label::Result<label::Label> made =
                label::Render(name, line.data, batch.options);
            std::string message;
            auto refuse = [&](const label::Error& e) {
                line.optionError = e.kind == label::ErrorKind::kOption;
                message = e.kind == label::ErrorKind::kData ? std::string(name) + ": " + e.message
                                                            : AsToolMessage(e.message);
            };
            if (!made) {
                refuse(made.error());
            } else if (batch.keepGoing || !refused.load()) {
                line.warnings = made.value().warnings;
                label::Result<label::Bytes> bytes = label::Write(made.value(), batch.format);
                if (bytes)
                    line.bytes = std::move(bytes).value();
                else
                    refuse(bytes.error());
            }
            if (!message.empty()) {
                line.error = "line " + std::to_string(line.number) + ": " + message;
                refused.store(true);
            }
        },
        [&](size_t done) { progress.Show(done); });

    // A line refused for an option is a usage error, as for a single label.
    const bool usage = std::any_of(lines.begin(), lines.end(),
                                   [](const Line& line) { return line.optionError; });
    const int refusedStatus = usage ? kUsageError : kDataError;
    if (refused.load() && !batch.keepGoing) {
        progress.Clear();
        for (const Line& line : lines)
            if (!line.error.empty()) std::fprintf(stderr, "kivbcd: %s\n", line.error.c_str());
        return refusedStatus;
    }
    for (const Line& line : lines)
        for (const std::string& warning : line.warnings)
            std::fprintf(stderr, "kivbcd: line %d: %s: warning: %s\n", line.number, name,
                         warning.c_str());
    if (batch.oneJob) {
        progress.Clear();
        label::Bytes job;
        for (const Line& line : lines) {
            if (!line.error.empty()) std::fprintf(stderr, "kivbcd: %s\n", line.error.c_str());
            job.insert(job.end(), line.bytes.begin(), line.bytes.end());
        }
        if (job.empty()) return refusedStatus;  // every line refused, with --keep-going
        if (const std::optional<std::string> failed = Deliver(batch.pattern, job, batch.timeoutMs)) {
            std::fprintf(stderr, "kivbcd: %s\n", failed->c_str());
            return kDataError;
        }
        return refused.load() ? refusedStatus : 0;
    }
    InParallel(
        lines.size(),
        [&](size_t i) {
            Line& line = lines[i];
            if (!line.error.empty()) return;
            if (const std::optional<std::string> failed =
                    WriteWhole(line.name, line.bytes.data(), line.bytes.size()))
                line.error = "line " + std::to_string(line.number) + ": " + *failed;
            label::Bytes().swap(line.bytes);
        },
        [&](size_t done) { progress.Show(lines.size() + done); });
    progress.Clear();
    bool failed = false;
    for (const Line& line : lines)
        if (!line.error.empty()) {
            std::fprintf(stderr, "kivbcd: %s\n", line.error.c_str());
            failed = true;
        }
    return usage ? kUsageError : failed ? kDataError : 0;
}

}  // namespace kivbcd::tool
