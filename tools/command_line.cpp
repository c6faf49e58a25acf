// The kivbcd command line (command_line.h): draws a barcode through the
// label library and writes it as PNG, SVG, PDF or PBM, or shows it in the
// terminal. Argument parsing, files and exit statuses live here; everything
// else is the label library's.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch.h"
#include "command_line.h"
#include "kivbcd.h"
#include "kivbcd/label.h"
#include "serve.h"
#include "sink.h"

namespace kivbcd::tool {

namespace {

namespace label = kivbcd::label;

constexpr int kUsageError = 2;
constexpr int kDataError = 1;

constexpr const char* kUsage =
    "usage: kivbcd SYMBOLOGY DATA [LABEL OPTIONS] [-o FILE.png|.svg|.pdf|.pbm | -o - --format F]\n"
    "              [-o FILE.zpl|.epl|.tspl|.escpos|.bin | -o DEVICE | -o tcp://HOST:PORT\n"
    "               [--timeout SECONDS]]\n"
    "       kivbcd SYMBOLOGY --batch FILE|- -o PATTERN [--keep-going] [LABEL OPTIONS]\n"
    "       kivbcd serve [--listen ADDR:PORT] [--threads N] ...   (kivbcd serve --help)\n"
    "       kivbcd --list | --help | --version\n";

constexpr const char* kHelpHead =
    "Draws a one-dimensional barcode with the Kivbcd library.\n"
    "\n"
    "SYMBOLOGY is one of code39, itf, itf-sum, upca, upce, ean13, ean8, ean13+2, ean13+5,\n"
    "isbn, codabar, code128, ean128 and postnet, in any case and with the usual other\n"
    "names (EAN-13, UPC-A, GS1-128, i2of5, ...); `kivbcd --list` shows the data lengths\n"
    "and the options each one takes. DATA is text (UTF-8); put -- before DATA\n"
    "that begins with '-'. EAN/UPC numbers are taken with or without their check digit\n"
    "(which is then verified) or as printed under the bars (4 006381 333931), an add-on\n"
    "after '+' or a space (4006381333931+12), upce also as the UPC-A number it\n"
    "zero-suppresses, isbn as an ISBN-13 or ISBN-10; spaces after a number are no data.\n"
    "\n"
    "Label options (--NAME=VALUE also; two options that set one thing are refused\n"
    "together):\n";

constexpr const char* kHelpOutput =
    "  -o FILE              write FILE; the extension .png, .svg, .pdf or .pbm picks the\n"
    "                       format. A symbolic link is written through to its file; a\n"
    "                       FIFO or a device takes the picture as a stream (--format or\n"
    "                       the extension says which). Without -o the barcode is shown\n"
    "                       in the terminal, a module to half a character, if it fits.\n"
    "  -o - --format F      write the picture to standard output in format F\n"
    "\n"
    "Printer jobs, dot for dot at --dpi (203, 300 or 600 for most printers):\n";

constexpr const char* kHelpTail =
    "  -o DEVICE            write the job to a printer's device file (/dev/usb/lp0)\n"
    "  -o tcp://HOST:PORT   send the job to a network printer's raw port (9100)\n"
    "  --timeout SECONDS    give up on a printer that does not connect or take the job\n"
    "                       for that long (default 10)\n"
    "  A job to a device, to tcp://, to a .bin file or to -o - needs --printer.\n"
    "\n"
    "  --batch FILE         one DATA a line of FILE (- standard input), one file each,\n"
    "                       named by -o PATTERN: {n} is the line number, zero-padded,\n"
    "                       {data} the data with every character but A-Z a-z 0-9 . _ -\n"
    "                       made _. Empty lines are skipped and counted; a line of\n"
    "                       spaces is data (code39 and code128 take spaces). Every line\n"
    "                       and every name is checked first; if one is refused, or a\n"
    "                       file cannot be written, nothing is written.\n"
    "  --keep-going         with --batch: write the lines that are good all the same\n"
    "  A batch of printer jobs to a name without {n} or {data} (a file, -, a device,\n"
    "  tcp://) is one job of every label, sent once every line is made.\n"
    "\n"
    "For ean128 the GS1 form (01)09501101530003(10)ABC123 or [01]09501101530003[10]ABC123\n"
    "is read as application identifiers with their data and checked against GS1's\n"
    "rules for them; FNC1 follows every element string of variable length that is\n"
    "not the last. An identifier that goes with another one not given is a warning.\n"
    "code128 takes Latin-1 characters (U+00A0 to U+00FF) through FNC4.\n"
    "\n"
    "Exit status: 0 done, 1 data the symbology does not take, a file that cannot be\n"
    "written or a printer that cannot be reached, 2 a usage error. Nothing is written\n"
    "when the status is not 0.\n";

// The help of an option of the table: its name and value, its help, its
// values, what it applies to and its default, folded at 79 columns.
std::string OptionHelp(const label::OptionInfo& o) {
    std::string head = std::string("  --") + o.name;
    if (*o.metavar != '\0') head += std::string(" ") + o.metavar;
    head.resize(std::max<size_t>(head.size() + 1, 23), ' ');
    std::string notes;
    if (o.type != label::OptionType::kFlag) notes += o.values;
    if (o.formats != label::kEveryFormat && o.formats != label::kJobFormats)
        notes += (notes.empty() ? "" : "; ") + label::FormatsInWords(o.formats) + " only";
    const std::string_view byDefault = o.byDefault;
    if (byDefault != "off" && byDefault != "none")
        notes += (notes.empty() ? "default " : "; default ") + std::string(byDefault);
    const std::string text = std::string(o.help) + (notes.empty() ? "" : " (" + notes + ")");
    std::string out = head;
    size_t column = head.size();
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        if (column + word.size() > 79 && column > 23) {
            out += "\n" + std::string(23, ' ');
            column = 23;
        } else if (column > head.size() || at > 0) {
            if (column != 23) {
                out += ' ';
                ++column;
            }
        }
        out += word;
        column += word.size();
        at = end + 1;
    }
    return out + "\n";
}

// The help of the options, read from the table: the label's first, the
// printer jobs' after the output options.
std::string Help() {
    std::string label, jobs;
    for (const label::OptionInfo& o : label::OptionTable())
        ((o.formats & label::kJobFormats) == o.formats ? jobs : label) += OptionHelp(o);
    return std::string(kHelpHead) + label + kHelpOutput + jobs + kHelpTail;
}

struct Request {
    const label::SymbologyInfo* symbology = nullptr;
    std::string data;
    label::Options options;
    std::string output;
    bool outputGiven = false;
    std::optional<label::Format> format;  // --format
    std::optional<std::string> batch;     // --batch FILE
    bool keepGoing = false;
    bool timeoutGiven = false;            // --timeout
    int timeoutMs = kDefaultTimeoutMs;    // --timeout
};

bool IsPrinterLanguage(label::Format format) {
    return format == label::Format::kZpl || format == label::Format::kEpl ||
           format == label::Format::kTspl || format == label::Format::kEscPos;
}

// Seconds with at most three decimals ("0.5"), from 0.1 to 3600, in milliseconds.
std::optional<int> ParseSeconds(std::string_view text) {
    const size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? "" : text.substr(dot + 1);
    if (whole.empty() || whole.size() > 4 || fraction.size() > 3) return std::nullopt;
    long ms = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        ms = ms * 10 + (c - '0');
    }
    ms *= 1000;
    long scale = 100;
    for (const char c : fraction) {
        if (c < '0' || c > '9') return std::nullopt;
        ms += (c - '0') * scale;
        scale /= 10;
    }
    if (ms < 100 || ms > 3600 * 1000) return std::nullopt;
    return static_cast<int>(ms);
}

struct UsageError {
    std::string message;
};

// One line that names the fault and one that says where the rest is, as
// other command-line tools do; the whole usage is in --help.
int ReportUsageError(std::FILE* err, const std::string& message) {
    std::fprintf(err, "kivbcd: %s\nTry 'kivbcd --help' for more information.\n",
                 message.c_str());
    return kUsageError;
}

// Reads the command line into `request`; a message when it is not usable.
std::optional<UsageError> ParseArguments(int argc, char** argv, Request& request) {
    std::vector<std::string> positional;
    bool onlyPositional = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (onlyPositional || arg.empty() || arg[0] != '-' || arg == "-") {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyPositional = true;
            continue;
        }
        std::optional<std::string> inlineValue;
        if (const size_t eq = arg.find('=');
            arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
        auto value = [&](std::string& out) -> bool {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        // The label's options, from the library's table.
        if (const label::OptionInfo* option = label::FindOption(arg, label::Spelling::kTool)) {
            // A flag is on by its name alone, or takes its value inline
            // (--check=0); the others take a value.
            std::string text;
            if (option->type == label::OptionType::kFlag) {
                if (inlineValue) text = *inlineValue;
            } else if (!value(text)) {
                return UsageError{arg + " needs a value"};
            }
            if (const auto error = label::SetOption(request.options, option->name, text))
                return UsageError{label::Describe(*error, label::Spelling::kTool)};
        } else if (arg == "--timeout") {
            std::string text;
            const std::optional<int> ms = value(text) ? ParseSeconds(text) : std::nullopt;
            if (!ms) return UsageError{"--timeout takes seconds from 0.1 to 3600"};
            request.timeoutMs = *ms;
            request.timeoutGiven = true;
        } else if (arg == "--format") {
            std::string text;
            if (!value(text)) return UsageError{"--format needs a value"};
            request.format = label::FormatFromName(text);
            if (!request.format) return UsageError{"--format takes png, svg, pdf or pbm"};
        } else if (arg == "--batch") {
            std::string file;
            if (!value(file) || file.empty()) return UsageError{"--batch needs a file name"};
            request.batch = file;
        } else if (arg == "--keep-going") {
            if (inlineValue) return UsageError{arg + " takes no value"};
            request.keepGoing = true;
        } else if (arg == "-o" || arg == "--output") {
            if (!value(request.output) || request.output.empty())
                return UsageError{"-o needs a file name"};
            request.outputGiven = true;
        } else {
            return UsageError{"unknown option '" + arg + "'"};
        }
    }
    const size_t wanted = request.batch ? 1 : 2;
    if (positional.empty() && request.batch) return UsageError{"SYMBOLOGY is needed"};
    if (positional.size() < wanted) return UsageError{"SYMBOLOGY and DATA are needed"};
    if (positional.size() > wanted) {
        // Everything after -- is data: an option there was meant as one.
        const std::string& extra = positional[wanted];
        const bool optionAfterDashes = onlyPositional && extra.size() > 1 && extra[0] == '-';
        return UsageError{"unexpected argument '" + extra + "'" +
                          (request.batch ? " (the data comes from the --batch file)"
                           : optionAfterDashes ? " (options go before --, which ends them)"
                                               : "")};
    }
    request.symbology = label::FindSymbology(positional[0]);
    if (request.symbology == nullptr)
        return UsageError{label::UnknownSymbology(positional[0]).message};
    if (!request.batch) request.data = positional[1];
    if (request.keepGoing && !request.batch) return UsageError{"--keep-going needs --batch"};
    if (request.batch && !request.outputGiven) return UsageError{"--batch needs -o PATTERN"};
    if (request.batch && request.output == "-" && !request.options.print.printer)
        return UsageError{"--batch writes one file a line: -o takes a PATTERN, not -"};

    const label::SymbologyInfo& s = *request.symbology;
    const label::Options& o = request.options;
    // The symbology's rules first, as Render would find them.
    if (auto error = label::CheckOptions(s, o, std::nullopt))
        return UsageError{label::Describe(*error, label::Spelling::kTool)};
    const std::optional<label::Format> printer = o.print.printer;
    // --format and --printer at odds: the library's rule of the format.
    if (printer && request.format) {
        if (auto error = label::CheckOptions(s, o, request.format))
            return UsageError{label::Describe(*error, label::Spelling::kTool)};
    }
    if (printer && !request.outputGiven) return UsageError{"--printer needs -o"};
    if (request.outputGiven && request.output != "-" &&
        (IsNetworkTarget(request.output) || IsDeviceTarget(request.output) ||
         (request.output.size() > 4 &&
          request.output.compare(request.output.size() - 4, 4, ".bin") == 0))) {
        if (IsNetworkTarget(request.output) && !IsWellFormedNetworkTarget(request.output))
            return UsageError{"'" + request.output + "' is not tcp://HOST:PORT (PORT 1 to 65535)"};
        // A FIFO or a character device takes a picture as a stream, as
        // standard output does: --format, or the name's extension, says which.
        const bool stream = IsStreamTarget(request.output);
        if (!printer && stream && !request.format)
            request.format = label::FormatFromPath(request.output);
        if (!printer && stream && !request.format)
            return UsageError{"'" + request.output +
                              "' needs --format png, svg, pdf or pbm, or --printer zpl, epl, "
                              "tspl or escpos"};
        // A name that tells no format: the printer's language says it.
        if (!printer && !stream)
            return UsageError{"'" + request.output + "' needs --printer zpl, epl, tspl or escpos"};
        if (printer) request.format = printer;
    } else if (request.outputGiven && request.output == "-") {
        if (!request.format) request.format = printer;
        if (!request.format) return UsageError{"-o - needs --format png, svg, pdf or pbm"};
    } else if (request.outputGiven) {
        const std::optional<label::Format> byName = label::FormatFromPath(request.output);
        // (A directory of a picture's name is left to the write, which says so.)
        std::error_code ignored;
        if (!byName && std::filesystem::is_directory(request.output, ignored))
            return UsageError{"'" + request.output + "' is a directory: -o takes a file name"};
        if (!byName && printer)
            return UsageError{"cannot tell the format of '" + request.output +
                              "': use .zpl, .epl, .tspl, .escpos or .bin"};
        if (!byName)
            return UsageError{"cannot tell the format of '" + request.output +
                              "': use .png, .svg, .pdf or .pbm"};
        if (request.format && *request.format != *byName)
            return UsageError{"--format " + std::string(label::FormatName(*request.format)) +
                              " does not match the name '" + request.output + "'"};
        if (printer && *printer != *byName)
            return UsageError{"--printer " + std::string(label::FormatName(*printer)) +
                              " does not match the name '" + request.output + "'"};
        request.format = byName;
    } else if (request.format) {
        return UsageError{"--format needs -o FILE or -o -"};
    }
    if (request.format) {
        if (auto error = label::CheckOptions(s, o, request.format))
            return UsageError{label::Describe(*error, label::Spelling::kTool)};
    } else {
        // The terminal's preview is neither a picture file nor a job.
        for (const label::OptionInfo& option : label::OptionTable())
            if (option.formats != label::kEveryFormat && label::IsGiven(o, option))
                return UsageError{"--" + std::string(option.name) + " is for " +
                                  label::FormatsInWords(option.formats) + ": give -o"};
    }
    if (request.timeoutGiven && !(request.outputGiven && IsNetworkTarget(request.output)))
        return UsageError{"--timeout is for a printer at -o tcp://HOST:PORT"};
    if (request.format && !label::CanWrite(*request.format))
        return UsageError{std::string("this kivbcd cannot write ") +
                          label::FormatName(*request.format) + " files"};
    return std::nullopt;
}

int ReportError(std::FILE* err, const label::SymbologyInfo& s, const label::Error& error) {
    const std::string message = label::Describe(error, label::Spelling::kTool);
    if (error.kind == label::ErrorKind::kOption) return ReportUsageError(err, message);
    if (error.kind == label::ErrorKind::kData)
        std::fprintf(err, "kivbcd: %s: %s\n", s.name, message.c_str());
    else
        std::fprintf(err, "kivbcd: %s\n", message.c_str());
    return kDataError;
}

// What --module-mm came to: the nearest whole dots at the dpi, as Render
// rounds it.
void NoteModule(std::FILE* err, const label::Options& o) {
    const long dots = std::lround(o.moduleMm * o.dpi / 25.4);
    std::fprintf(err, "kivbcd: --module-mm %g at %d dpi: %ld dots, %.3f mm\n", o.moduleMm,
                 o.dpi, dots, static_cast<double>(dots) * 25.4 / o.dpi);
}

// 0 when everything written to standard output got there (a full disk, a
// closed pipe's EPIPE), else the message and 1.
int StandardOutputWritten(const Streams& io) {
    if (std::fflush(io.out) == 0 && std::ferror(io.out) == 0) return 0;
    std::fprintf(io.err, "kivbcd: cannot write to standard output: %s\n", std::strerror(errno));
    return kDataError;
}

// The width of the terminal standard output goes to, or COLUMNS where it
// goes elsewhere and COLUMNS is set; 0 when there is no limit.
int TerminalColumns(std::FILE* out) {
    const int fd = fileno(out);
    winsize size{};
    if (fd >= 0 && isatty(fd) == 1 && ioctl(fd, TIOCGWINSZ, &size) == 0 &&
        size.ws_col > 0)
        return size.ws_col;
    const char* columns = std::getenv("COLUMNS");
    if (columns == nullptr) return 0;
    char* end = nullptr;
    const long n = std::strtol(columns, &end, 10);
    return *end == '\0' && n > 0 && n < 100000 ? static_cast<int>(n) : 0;
}

// Characters of UTF-8 text, one a lead byte.
size_t Characters(std::string_view text) {
    size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The preview as the library draws it (as small as every bar stays true),
// or, when its widest line is wider than the terminal, which would wrap it
// into stripes no one can read, a message and status 1.
int ShowPreview(const std::string& preview, const Streams& io) {
    size_t widest = 0;
    for (size_t at = 0; at < preview.size();) {
        size_t end = preview.find('\n', at);
        if (end == std::string::npos) end = preview.size();
        widest = std::max(widest, Characters(std::string_view(preview).substr(at, end - at)));
        at = end + 1;
    }
    const int columns = TerminalColumns(io.out);
    if (columns > 0 && widest > static_cast<size_t>(columns)) {
        std::fprintf(io.err,
                     "kivbcd: the preview takes %zu columns and the terminal has %d: widen "
                     "it, or write a file with -o\n",
                     widest, columns);
        return kDataError;
    }
    std::fputs(preview.c_str(), io.out);
    return StandardOutputWritten(io);
}

int Run(int argc, char** argv, const Streams& io) {
    if (argc >= 2 && std::strcmp(argv[1], "serve") == 0) {
        return serve::ServeCommand(argc - 2, argv + 2, io.out, io.err);
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, io.out);
        std::fputs("\n", io.out);
        std::fputs(Help().c_str(), io.out);
        return StandardOutputWritten(io);
    }
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        std::fputs(label::ListSymbologies().c_str(), io.out);
        return StandardOutputWritten(io);
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fprintf(io.out, "kivbcd %s (label library %s)\n", KIVBCD_TOOL_VERSION,
                     label::Version());
        return StandardOutputWritten(io);
    }
    Request request;
    if (const auto error = ParseArguments(argc, argv, request))
        return ReportUsageError(io.err, error->message);
    const label::SymbologyInfo& s = *request.symbology;
    if (request.batch) {
        Batch batch;
        batch.symbology = &s;
        batch.options = request.options;
        batch.input = *request.batch;
        batch.pattern = request.output;
        batch.format = *request.format;
        batch.keepGoing = request.keepGoing;
        // Printer jobs to one name: all the labels in one job.
        batch.oneJob = IsPrinterLanguage(batch.format) &&
                       batch.pattern.find("{n}") == std::string::npos &&
                       batch.pattern.find("{data}") == std::string::npos;
        batch.timeoutMs = request.timeoutMs;
        batch.streams = io;
        const int status = RunBatch(batch);
        if (status == 0 && request.options.moduleMm > 0) NoteModule(io.err, request.options);
        return status;
    }

    const label::Result<label::Label> made = label::Render(s.name, request.data, request.options);
    if (!made) return ReportError(io.err, s, made.error());
    for (const std::string& warning : made.value().warnings)
        std::fprintf(io.err, "kivbcd: %s: warning: %s\n", s.name, warning.c_str());
    if (!request.outputGiven) return ShowPreview(label::Preview(made.value()), io);
    const label::Result<label::Bytes> bytes = label::Write(made.value(), *request.format);
    if (!bytes) return ReportError(io.err, s, bytes.error());
    if (std::optional<std::string> failed =
            Deliver(request.output, bytes.value(), request.timeoutMs, io.out)) {
        std::fprintf(io.err, "kivbcd: %s\n", failed->c_str());
        return kDataError;
    }
    if (request.options.moduleMm > 0) NoteModule(io.err, request.options);
    return 0;
}

}  // namespace

// Memory running out anywhere (a huge --scale, a limit on the process) is a
// one-line error and status 1, never an abort; a batch's own threads catch
// it for their line.
int RunCommandLine(const std::vector<std::string>& args, const Streams& streams) {
    std::vector<std::string> copies{"kivbcd"};
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int status = 1;
    try {
        status = Run(static_cast<int>(copies.size()), argv.data(), streams);
    } catch (const std::bad_alloc&) {
        std::fputs("kivbcd: out of memory\n", streams.err);
    }
    std::fflush(streams.out);
    std::fflush(streams.err);
    return status;
}

}  // namespace kivbcd::tool
