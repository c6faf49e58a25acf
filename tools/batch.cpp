#include "batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <mutex>
#include <thread>
#include <vector>

#include "output_file.h"
#include "sink.h"

namespace kivbcd::tool {

namespace {

constexpr int kDataError = 1;
constexpr int kUsageError = 2;

struct Line {
    int number = 0;  // from 1, skipped lines counted
    std::string data;
    std::string name;
    OutputTarget target;                // what the name stands for, its links followed
    std::string error;                  // the message when refused
    bool optionError = false;           // refused for an option, not the data
    label::Bytes bytes;                 // the file held, or the line's part of one job
    std::string temporary;              // or the file written under this name
    off_t spooled = -1;                 // or the part of one job at this offset of the spool
    size_t size = 0;                    // of the file or the part
    bool named = false;                 // the file has taken its name
    bool created = false;               // and the name was new: taken back if the batch fails
    std::vector<std::string> warnings;  // of the label, when made
};

std::string Shown(const std::string& path) {
    return path == "-" ? "standard input" : "'" + path + "'";
}

bool ReadAll(const std::string& path, std::FILE* in, std::string& content, std::string& error) {
    std::FILE* stream = path == "-" ? in : std::fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        error = "cannot read " + Shown(path) + ": " + std::strerror(errno);
        return false;
    }
    char buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) content.append(buffer, n);
    const bool failed = std::ferror(stream) != 0;
    const int saved = errno;
    if (stream != in) std::fclose(stream);
    if (failed) {
        error = "cannot read " + Shown(path) + ": " + std::strerror(saved);
        return false;
    }
    return true;
}

// The data lines. A UTF-8 byte order mark before the first (Notepad and
// Excel write one) and a carriage return before a newline are no data.
// Only empty lines are skipped, counted in `skipped`: spaces are data for
// Code 39 and Code 128, so a line of spaces is a label like any other (and
// refused where the symbology takes no space).
std::vector<Line> SplitLines(std::string_view content, int& skipped) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        content.remove_prefix(kByteOrderMark.size());
    std::vector<Line> lines;
    int number = 0;
    skipped = 0;
    for (size_t at = 0; at < content.size();) {
        size_t end = content.find('\n', at);
        if (end == std::string::npos) end = content.size();
        std::string_view text = content.substr(at, end - at);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        ++number;
        if (text.empty()) {
            ++skipped;
        } else {
            Line& line = lines.emplace_back();
            line.number = number;
            line.data = std::string(text);
        }
        at = end + 1;
    }
    return lines;
}

// The first errors, in the order of the lines, and how many more there are:
// a disk that fills early in a batch of thousands is one fault, not
// thousands of lines.
void ReportErrors(std::FILE* err, const std::vector<Line>& lines) {
    constexpr int kShown = 10;
    int count = 0;
    for (const Line& line : lines)
        if (!line.error.empty() && ++count <= kShown)
            std::fprintf(err, "kivbcd: %s\n", line.error.c_str());
    if (count > kShown)
        std::fprintf(err, "kivbcd: %d more errors not shown (%d in all)\n", count - kShown,
                     count);
}

// The parts of one job past what is held in memory, appended to a file of
// no name as they are made, in any order, and read back in the order of the
// lines when the job goes out.
class Spool {
public:
    ~Spool() {
        if (fd_ >= 0) close(fd_);
    }
    // The offset the part was written at; -1 with errno on failure.
    off_t Append(const label::Bytes& part) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (fd_ < 0 && !Open()) return -1;
        const off_t at = end_;
        for (size_t done = 0; done < part.size();) {
            const ssize_t n = pwrite(fd_, part.data() + done, part.size() - done,
                                     at + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = EIO;
                return -1;
            }
            done += static_cast<size_t>(n);
        }
        end_ += static_cast<off_t>(part.size());
        return at;
    }
    bool Read(off_t at, size_t size, label::Bytes& part) const {
        part.resize(size);
        for (size_t done = 0; done < size;) {
            const ssize_t n = pread(fd_, part.data() + done, size - done, at + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = EIO;
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }

private:
    // In TMPDIR or /tmp; a file system without unnamed files gets a named
    // one, removed at once.
    bool Open() {
        const char* tmpdir = std::getenv("TMPDIR");
        const std::string folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
        fd_ = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ >= 0) return true;
        std::string name = folder + "/kivbcd-job-XXXXXX";
        fd_ = mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) return false;
        unlink(name.c_str());
        return true;
    }
    std::mutex mutex_;
    int fd_ = -1;
    off_t end_ = 0;
};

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
    // `lines` labels of `steps` steps each, shown on `err`.
    Progress(size_t lines, size_t steps, std::FILE* err)
        : lines_(lines), steps_(steps), err_(err), terminal_(fileno(err) >= 0 && isatty(fileno(err)) == 1) {}

    // `done` steps of all.
    void Show(size_t done) {
        if (!terminal_) return;
        const double seconds = Elapsed();
        if (seconds < 1.0) return;
        const double labels = static_cast<double>(done) / static_cast<double>(steps_);
        const double rate = labels / seconds;
        const double left = rate > 0 ? (static_cast<double>(lines_) - labels) / rate : 0;
        std::fprintf(err_, "\rkivbcd: %zu of %zu, %.0f a second, %.1f s left  ",
                     done / steps_, lines_, rate, left);
        shown_ = true;
    }

    void Clear() {
        if (shown_) std::fputs("\r\033[K", err_);
    }

private:
    double Elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    size_t lines_;
    size_t steps_;
    std::FILE* err_;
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
    std::FILE* err = batch.streams.err;
    if (!ReadAll(batch.input, batch.streams.in, content, error)) {
        std::fprintf(err, "kivbcd: %s\n", error.c_str());
        return kDataError;
    }
    int skipped = 0;
    std::vector<Line> lines = SplitLines(content, skipped);
    std::string().swap(content);
    if (skipped > 0)
        std::fprintf(err, "kivbcd: %s: %d empty line%s skipped\n", Shown(batch.input).c_str(),
                     skipped, skipped == 1 ? "" : "s");
    if (lines.empty()) {
        std::fprintf(err, "kivbcd: no data in %s: nothing written\n",
                     Shown(batch.input).c_str());
        return 0;
    }

    // Every name checked before anything is made: two lines that would
    // write one file (through a link too), a name that is a directory or
    // something else than a plain file, a folder that is not there or not
    // writable.
    const int width = Digits(lines.back().number);
    std::map<std::string, int> firstWriter;
    std::map<std::string, std::optional<std::string>> folders;
    bool unusable = false;
    for (Line& line : lines) line.name = OutputName(batch.pattern, line.number, width, line.data);
    // The names' links followed on all cores. Each look-up also leaves the
    // kernel its answer for the link of the name at the end, which would
    // otherwise look the name up again while it holds the folder (10 000
    // EAN-13 PNGs into a new folder, 4 cores: ext4 197 -> 175 ms, tmpfs
    // 138 -> 124 ms against one core; listing each folder once instead of
    // looking up each name took tmpfs to 110 ms but ext4 to 210).
    std::vector<std::optional<std::string>> followed(batch.oneJob ? 0 : lines.size());
    InParallel(
        followed.size(),
        [&](size_t i) {
            try {
                followed[i] = Follow(lines[i].name, lines[i].target);
            } catch (const std::bad_alloc&) {
                followed[i] = "out of memory";
            }
        },
        [](size_t) {});
    for (size_t i = 0; i < followed.size(); ++i) {
        Line& line = lines[i];
        std::optional<std::string> fault = std::move(followed[i]);
        if (!fault) fault = CheckKind(line.name, line.target);
        if (!fault) {
            const std::string folder = FolderOf(line.target.path);
            auto it = folders.find(folder);
            if (it == folders.end()) it = folders.emplace(folder, CheckFolder(line.name, folder)).first;
            if (it->second) fault = it->second;
        }
        const auto [it, fresh] = firstWriter.emplace(line.target.path, line.number);
        if (!fault && !fresh)
            fault = "would write '" + line.name + "' as line " + std::to_string(it->second) +
                    " does";
        if (fault) {
            line.error = "line " + std::to_string(line.number) + ": " + *fault;
            unusable = true;
        }
    }
    if (unusable) {
        ReportErrors(err, lines);
        return kDataError;
    }

    // Every line made on all cores. A file is held in memory up to kHeld
    // bytes in all, to be written at the end the fast way (a file of no name
    // linked to its name); past that it is written at once under a temporary
    // name beside its own, renamed at the end, and a part of one job goes to
    // the spool, so that memory stays bounded however large the batch. Once
    // a line is refused without --keep-going the rest are only checked, and
    // the temporary files are removed.
    //
    // 10 000 EAN-13 PNGs are 4.4 MB; 2 000 labels at --scale 8 were 1.3 GB.
    constexpr size_t kHeld = size_t{16} << 20;
    std::atomic<size_t> held{0};
    Spool spool;  // the parts of one job past kHeld
    const char* name = batch.symbology->name;
    std::atomic<bool> refused{false};
    Progress progress(lines.size(), batch.oneJob ? 1 : 2, err);
    InParallel(
        lines.size(),
        [&](size_t i) {
            Line& line = lines[i];
            std::string message;
            auto refuse = [&](const label::Error& e) {
                line.optionError = e.kind == label::ErrorKind::kOption;
                const std::string described = label::Describe(e, label::Spelling::kTool);
                message = e.kind == label::ErrorKind::kData ? std::string(name) + ": " + described
                                                            : described;
            };
            try {
                const label::Result<label::Label> made =
                    label::Render(name, line.data, batch.options);
                if (!made) {
                    refuse(made.error());
                } else if (batch.keepGoing || !refused.load()) {
                    line.warnings = made.value().warnings;
                    label::Result<label::Bytes> bytes = label::Write(made.value(), batch.format);
                    if (!bytes) {
                        refuse(bytes.error());
                    } else if (held.fetch_add(bytes.value().size()) + bytes.value().size() <=
                               kHeld) {
                        line.size = bytes.value().size();
                        line.bytes = std::move(bytes).value();
                    } else if (batch.oneJob) {
                        held.fetch_sub(bytes.value().size());
                        line.size = bytes.value().size();
                        line.spooled = spool.Append(bytes.value());
                        if (line.spooled < 0)
                            message = std::string("cannot keep the job in a temporary file: ") +
                                      std::strerror(errno);
                    } else {
                        held.fetch_sub(bytes.value().size());
                        if (const std::optional<std::string> failed =
                                WriteTemporary(line.target, bytes.value().data(),
                                               bytes.value().size(), line.temporary))
                            message = *failed;
                    }
                }
            } catch (const std::bad_alloc&) {
                message = "out of memory";
            }
            if (!message.empty()) {
                line.error = "line " + std::to_string(line.number) + ": " + message;
                refused.store(true);
            }
        },
        [&](size_t done) { progress.Show(done); });

    const auto removeTemporaries = [&] {
        for (Line& line : lines)
            if (!line.temporary.empty()) {
                unlink(line.temporary.c_str());
                line.temporary.clear();
            }
    };
    // A line refused for an option is a usage error, as for a single label.
    const bool usage = std::any_of(lines.begin(), lines.end(),
                                   [](const Line& line) { return line.optionError; });
    const int refusedStatus = usage ? kUsageError : kDataError;
    if (refused.load() && !batch.keepGoing) {
        removeTemporaries();
        progress.Clear();
        ReportErrors(err, lines);
        return refusedStatus;
    }
    for (const Line& line : lines)
        for (const std::string& warning : line.warnings)
            std::fprintf(err, "kivbcd: line %d: %s: warning: %s\n", line.number, name,
                         warning.c_str());
    if (batch.oneJob) {
        progress.Clear();
        ReportErrors(err, lines);
        size_t size = 0;
        for (const Line& line : lines)
            if (line.error.empty()) size += line.size;
        if (size == 0) return refusedStatus;  // every line refused, with --keep-going
        // The parts in the order of the lines, from memory or the spool.
        size_t next = 0;
        const NextPart part = [&](label::Bytes& out) -> std::optional<std::string> {
            while (next < lines.size() && (!lines[next].error.empty() || lines[next].size == 0))
                ++next;
            if (next == lines.size()) return std::nullopt;
            Line& line = lines[next++];
            if (line.spooled < 0) {
                out.swap(line.bytes);
            } else if (!spool.Read(line.spooled, line.size, out)) {
                return std::string("cannot read the job back from its temporary file: ") +
                       std::strerror(errno);
            }
            return std::nullopt;
        };
        if (const std::optional<std::string> failed =
                DeliverInParts(batch.pattern, size, part, batch.timeoutMs, batch.streams.out)) {
            std::fprintf(err, "kivbcd: %s\n", failed->c_str());
            return kDataError;
        }
        return refused.load() ? refusedStatus : 0;
    }

    // The files take their names.
    std::atomic<bool> failed{false};
    InParallel(
        lines.size(),
        [&](size_t i) {
            Line& line = lines[i];
            if (!line.error.empty()) return;
            std::optional<std::string> fault;
            try {
                if (!line.temporary.empty()) {
                    fault = Rename(line.temporary, line.target.path);
                    line.temporary.clear();  // renamed, or removed by Rename
                    line.created = !line.target.exists;
                } else {
                    fault = WriteWhole(line.target, line.bytes.data(), line.bytes.size(),
                                       &line.created);
                    label::Bytes().swap(line.bytes);
                }
            } catch (const std::bad_alloc&) {
                fault = "out of memory";
            }
            if (fault) {
                line.error = "line " + std::to_string(line.number) + ": " + *fault;
                failed.store(true);
            } else {
                line.named = true;
            }
        },
        [&](size_t done) { progress.Show(lines.size() + done); });
    progress.Clear();
    // Without --keep-going a batch writes all or nothing: the files this run
    // made are taken back (a file it replaced cannot be, and stays new).
    if (failed.load() && !batch.keepGoing) {
        for (const Line& line : lines)
            if (line.named && line.created) unlink(line.target.path.c_str());
        removeTemporaries();
    }
    ReportErrors(err, lines);
    return usage ? kUsageError : (failed.load() || refused.load()) ? kDataError : 0;
}

}  // namespace kivbcd::tool
