// Where the tool's output goes and what happens when it cannot get there:
// standard output that fails, symbolic links, kept permissions, FIFOs and
// devices, memory that runs out, and a preview wider than the terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tool_test_util.h"

namespace kivbcd::tool::testing {
namespace {

// The file a plain run writes for the data.
std::string Single(const std::vector<std::string>& args, const std::string& ext) {
    ScratchDir dir;
    std::vector<std::string> all = args;
    all.insert(all.end(), {"-o", dir.Path("one." + ext)});
    const RunResult run = RunTool(all);
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadFile(dir.Path("one." + ext));
}

RunSetup StdoutTo(const std::string& path) {
    RunSetup setup;
    setup.stdoutPath = path;
    return setup;
}

RunSetup WithEnvironment(const std::vector<std::string>& environment) {
    RunSetup setup;
    setup.environment = environment;
    return setup;
}

mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

bool IsLink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(StandardOutput, AWriteThatFailsIsReportedWithStatusOne) {
    const std::vector<std::vector<std::string>> kRuns = {
        {"ean13", "400638133393"},  // the preview
        {"ean13", "400638133393", "-o", "-", "--format", "png"},
        {"--list"},
        {"--help"},
        {"--version"},
    };
    for (const auto& args : kRuns) {
        SCOPED_TRACE(args[0]);
        const RunResult run = RunTool(args, "", StdoutTo("/dev/full"));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "kivbcd: cannot write to standard output: No space left on device\n");
    }
}

// The unnamed file linked to its name, and the temporary file renamed, the
// way of file systems without unnamed files.
const std::vector<std::string> kWays[] = {{}, {"KIVBCD_TEST_NAMED_TEMPORARIES=1"}};

TEST(OutputFile, ASymbolicLinkIsWrittenThroughAndTheTargetKeepsItsMode) {
    for (const auto& way : kWays) {
        SCOPED_TRACE(way.empty() ? "unnamed files" : "named temporaries");
        ScratchDir dir;
        const std::string target = dir.Path("target.png");
        ASSERT_EQ(close(open(target.c_str(), O_WRONLY | O_CREAT, 0600)), 0);
        ASSERT_EQ(chmod(target.c_str(), 0600), 0);
        ASSERT_EQ(symlink("target.png", dir.Path("link.png").c_str()), 0);
        // A chain of two, relative to the folder of each link.
        ASSERT_EQ(symlink(dir.Path("link.png").c_str(), dir.Path("chain.png").c_str()), 0);
        const RunResult run =
            RunTool({"ean13", "400638133393", "-o", dir.Path("chain.png")}, "", WithEnvironment(way));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(IsLink(dir.Path("chain.png")));
        EXPECT_TRUE(IsLink(dir.Path("link.png")));
        EXPECT_EQ(ReadFile(target), Single({"ean13", "400638133393"}, "png"));
        EXPECT_EQ(Mode(target), 0600u);
        EXPECT_EQ(dir.Files().size(), 3u) << "a temporary file left";

        // A plain file replaced keeps its mode too.
        const std::string plain = dir.Path("plain.svg");
        ASSERT_EQ(close(open(plain.c_str(), O_WRONLY | O_CREAT, 0640)), 0);
        ASSERT_EQ(chmod(plain.c_str(), 0640), 0);
        ASSERT_EQ(RunTool({"ean8", "1234567", "-o", plain}, "", WithEnvironment(way)).status, 0);
        EXPECT_EQ(Mode(plain), 0640u);
        EXPECT_EQ(ReadFile(plain), Single({"ean8", "1234567"}, "svg"));

        // A link to a file not there yet makes it, as a shell's > does.
        ASSERT_EQ(symlink("new.pbm", dir.Path("dangling.pbm").c_str()), 0);
        ASSERT_EQ(RunTool({"ean8", "1234567", "-o", dir.Path("dangling.pbm")}, "",
                          WithEnvironment(way))
                      .status,
                  0);
        EXPECT_TRUE(IsLink(dir.Path("dangling.pbm")));
        EXPECT_EQ(ReadFile(dir.Path("new.pbm")), Single({"ean8", "1234567"}, "pbm"));
    }
}

TEST(OutputFile, LinksThatGoRoundAreAnError) {
    ScratchDir dir;
    ASSERT_EQ(symlink("b.png", dir.Path("a.png").c_str()), 0);
    ASSERT_EQ(symlink("a.png", dir.Path("b.png").c_str()), 0);
    const RunResult run = RunTool({"ean8", "1234567", "-o", dir.Path("a.png")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write '" + dir.Path("a.png") + "'"), std::string::npos)
        << run.err;
    EXPECT_EQ(dir.Files().size(), 2u);
}

TEST(OutputFile, APictureGoesToAFifoOrADeviceAsAStream) {
    ScratchDir dir;
    const struct {
        std::string fifo;
        std::vector<std::string> more;
    } kCases[] = {
        {"pipe", {"--format", "png"}},  // the format asked
        {"pipe.svg", {}},               // or the name's extension
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fifo);
        const std::string fifo = dir.Path(c.fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // The reader first: the tool refuses a FIFO nobody reads.
        const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        std::vector<std::string> args = {"ean8", "1234567", "-o", fifo};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const RunResult run = RunTool(args);
        EXPECT_EQ(run.status, 0) << run.err;
        std::string got;
        char buffer[4096];
        for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
            got.append(buffer, static_cast<size_t>(n));
        close(reader);
        EXPECT_EQ(got, Single({"ean8", "1234567"}, c.more.empty() ? "svg" : "png"));
        struct stat st {};
        ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
    }
    // A character device.
    EXPECT_EQ(RunTool({"ean8", "1234567", "-o", "/dev/null", "--format", "pbm"}).status, 0);
    // Without a format to write in.
    const RunResult unsaid = RunTool({"ean8", "1234567", "-o", "/dev/null"});
    EXPECT_EQ(unsaid.status, 2);
    EXPECT_NE(unsaid.err.find("'/dev/null' needs --format png, svg, pdf or pbm, or --printer"),
              std::string::npos)
        << unsaid.err;
}

TEST(Memory, RunningOutIsAnErrorWithStatusOne) {
#if KIVBCD_TOOL_TEST_ASAN
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit";
#else
    ScratchDir dir;
    // About 60 MB of picture (within the library's output budget) under a
    // limit of 60 MB.
    RunSetup limited;
    limited.memoryLimitMb = 60;
    const RunResult run = RunTool({"code128", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "--scale", "6",
                                   "--width-index", "10", "--height", "3000", "-o",
                                   dir.Path("big.pbm")},
                                  "", limited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kivbcd: out of memory\n");
    EXPECT_TRUE(dir.Files().empty());
#endif
}

// The half cells of a preview line: true dark.
std::vector<bool> Cells(const std::string& line) {
    std::vector<bool> cells;
    for (size_t i = 0; i < line.size();) {
        if (line[i] == ' ') {
            cells.insert(cells.end(), {false, false});
            ++i;
            continue;
        }
        const std::string block = line.substr(i, 3);
        cells.push_back(block == "\u2588" || block == "\u258c");
        cells.push_back(block == "\u2588" || block == "\u2590");
        i += 3;
    }
    return cells;
}

std::vector<int> RunLengths(const std::vector<bool>& cells) {
    std::vector<int> runs;
    for (size_t i = 0; i < cells.size();) {
        size_t j = i;
        while (j < cells.size() && cells[j] == cells[i]) ++j;
        runs.push_back(static_cast<int>(j - i));
        i = j;
    }
    return runs;
}

TEST(Preview, EveryBarKeepsItsWidthAtTheSmallestTrueStep) {
    const struct {
        std::vector<std::string> args;
        int step;  // dots a half cell
    } kCases[] = {
        {{"ean13", "400638133393"}, 3},                                    // the module
        {{"code39", "A1", "--narrow", "4", "--ratio", "5:2"}, 2},          // wide 10 dots
        {{"code128", "Kivbcd", "--width-index", "2", "--bar-reduction", "1"}, 4},
        {{"itf", "1234", "--narrow", "2", "--ratio", "5:2"}, 1},           // wide 5 dots
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args = c.args;
        args.push_back("--no-text");
        const RunResult preview = RunTool(args);
        ASSERT_EQ(preview.status, 0) << preview.err;
        const std::vector<bool> cells = Cells(preview.out.substr(0, preview.out.find('\n')));
        // A row across the PBM's bars, without the bar reduction, which the preview
        // gives back to each bar.
        std::vector<std::string> plain;
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--bar-reduction") {
                ++i;
                continue;
            }
            plain.push_back(args[i]);
        }
        ScratchDir dir;
        plain.insert(plain.end(), {"-o", dir.Path("x.pbm")});
        ASSERT_EQ(RunTool(plain).status, 0);
        Grey picture;
        ASSERT_TRUE(LoadPbm(dir.Path("x.pbm"), picture));
        std::vector<bool> dots;
        for (int x = 0; x < picture.width; ++x) dots.push_back(picture.Dark(x, picture.height / 2));
        std::vector<int> expected = RunLengths(dots);
        for (int& run : expected) run = (run + c.step - 1) / c.step;
        std::vector<int> got = RunLengths(cells);
        // The last space is cut at the width: only the bars and the spaces
        // between them are compared.
        ASSERT_GT(got.size(), 2u);
        got.pop_back();
        expected.pop_back();
        EXPECT_EQ(got, expected);
    }
}

TEST(Preview, WiderThanTheTerminalIsSaidNotWrapped) {
    // EAN-13 takes 57 columns, 30 characters of Code 128 some 190.
    const RunResult fits = RunTool({"ean13", "400638133393"}, "", WithEnvironment({"COLUMNS=80"}));
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_NE(fits.out.find("4 006381 333931\n"), std::string::npos);
    const RunResult wide = RunTool({"code128", std::string(30, 'x')}, "", WithEnvironment({"COLUMNS=80"}));
    EXPECT_EQ(wide.status, 1);
    EXPECT_NE(wide.err.find("kivbcd: the preview takes "), std::string::npos) << wide.err;
    EXPECT_NE(wide.err.find(" columns and the terminal has 80: widen it, or write a file with -o\n"),
              std::string::npos)
        << wide.err;
    EXPECT_TRUE(wide.out.empty());
    // Off a terminal with no COLUMNS there is no width to keep to.
    EXPECT_EQ(RunTool({"code128", std::string(30, 'x')}, "", WithEnvironment({"COLUMNS="})).status, 0);
}

}  // namespace
}  // namespace kivbcd::tool::testing
