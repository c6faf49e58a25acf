// Batch mode (the names a pattern gives, every line checked before anything
// is written, --keep-going, two lines for one file, standard input), the
// picture on standard output, and --version.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "kivbcd.h"
#include "tool_test_util.h"

namespace kivbcd::tool::testing {
namespace {

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The file a single run writes for the data, to compare batch files with.
std::string Single(const std::string& symbology, const std::string& data, const std::string& ext) {
    ScratchDir dir;
    const std::string path = dir.Path("one." + ext);
    const RunResult run = RunTool({symbology, data, "-o", path});
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadFile(path);
}

TEST(Batch, PatternNamesEachLineAndWritesWhatASingleRunWrites) {
    ScratchDir dir;
    // Empty lines count for the numbers, a carriage return is no data (nor
    // is a line of it alone), the last newline is no line; twelve lines give
    // two digits.
    WriteText(dir.Path("in.txt"),
              "400638133393\n\n590123412345\r\n\r\n\n\n\n\n\n\n\n123456789012\n");
    const RunResult run =
        RunTool({"ean13", "--batch", dir.Path("in.txt"), "-o", dir.Path("{n}-{data}.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    // The lines skipped are counted; no progress line off a terminal.
    EXPECT_EQ(run.err, "kivbcd: '" + dir.Path("in.txt") + "': 9 empty lines skipped\n");
    EXPECT_EQ(Sorted(dir.Files()), Sorted({"in.txt", "01-400638133393.png", "03-590123412345.png",
                                           "12-123456789012.png"}));
    EXPECT_EQ(ReadFile(dir.Path("03-590123412345.png")), Single("ean13", "590123412345", "png"));
}

TEST(Batch, DataInANameKeepsOnlyLettersDigitsDotsDashesAndUnderscores) {
    ScratchDir dir;
    // A leading dot goes too: no "." or ".." folder, no hidden file.
    WriteText(dir.Path("in.txt"), "A/b c*.x-y_z\n../up\n..\n.\n.x\n");
    const RunResult run = RunTool({"code128", "--batch", dir.Path("in.txt"), "-o",
                                   dir.Path("{data}.svg")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Sorted(dir.Files()), Sorted({"in.txt", "A_b_c_.x-y_z.svg", "_._up.svg", "_..svg", "_.svg",
                                           "_x.svg"}));
    EXPECT_EQ(ReadFile(dir.Path("A_b_c_.x-y_z.svg")), Single("code128", "A/b c*.x-y_z", "svg"));
}

TEST(Batch, ARefusedLineWritesNothingAndEveryRefusedLineIsListed) {
    ScratchDir dir;
    WriteText(dir.Path("in.txt"), "400638133393\n4006381333x3\n590123412345\n40063813339\n");
    const RunResult run = RunTool({"ean13", "--batch", dir.Path("in.txt"), "-o",
                                   dir.Path("{n}.png"), "--width-index", "0"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "kivbcd: line 2: ean13: 'x' at position 11 is not accepted; ean13 takes the digits "
              "0-9, 12 or 13 characters\n"
              "kivbcd: line 4: ean13: 11 characters given; ean13 takes the digits 0-9, 12 or 13 "
              "characters\n");
    EXPECT_EQ(dir.Files(), std::vector<std::string>({"in.txt"}));  // no temporary file either
}

TEST(Batch, KeepGoingWritesTheGoodLinesAndStillFails) {
    ScratchDir dir;
    WriteText(dir.Path("in.txt"), "CODE39\ncode#39\nOK\n");
    const RunResult run = RunTool({"code39", "--batch", dir.Path("in.txt"), "-o",
                                   dir.Path("{n}.pbm"), "--keep-going"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("kivbcd: line 2: code39: '#' at position 5 is not accepted"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(Sorted(dir.Files()), Sorted({"in.txt", "1.pbm", "3.pbm"}));
    EXPECT_EQ(ReadFile(dir.Path("3.pbm")), Single("code39", "OK", "pbm"));
}

TEST(Batch, TwoLinesForOneFileAreRefusedBeforeAnythingIsWritten) {
    ScratchDir dir;
    WriteText(dir.Path("in.txt"), "A+B\nA B\nA-B\nA/B\n");
    for (const bool keepGoing : {false, true}) {
        std::vector<std::string> args = {"code39", "--batch", dir.Path("in.txt"), "-o",
                                         dir.Path("{data}.png")};
        if (keepGoing) args.push_back("--keep-going");
        const RunResult run = RunTool(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "kivbcd: line 2: would write '" + dir.Path("A_B.png") +
                               "' as line 1 does\n"
                               "kivbcd: line 4: would write '" + dir.Path("A_B.png") +
                               "' as line 1 does\n");
        EXPECT_EQ(dir.Files(), std::vector<std::string>({"in.txt"}));
    }
}

// Files are written to no name and linked to theirs, or, where a file
// system has no unnamed files, under a temporary name and renamed; the
// second way is forced here through the switch the tool has for tests.
TEST(Batch, FilesOfTheSameNamesAreReplacedWholeBothWays) {
    struct Switch {
        explicit Switch(bool on) {
            if (on) setenv("KIVBCD_TEST_NAMED_TEMPORARIES", "1", 1);
        }
        ~Switch() { unsetenv("KIVBCD_TEST_NAMED_TEMPORARIES"); }
    };
    for (const bool temporaries : {false, true}) {
        SCOPED_TRACE(temporaries ? "named temporaries" : "unnamed files");
        const Switch forced(temporaries);
        ScratchDir dir;
        const std::vector<std::string> expected = {"1.png", "2.png", "a.txt", "b.txt", "c.txt"};
        WriteText(dir.Path("a.txt"), "400638133393\n590123412345\n");
        WriteText(dir.Path("b.txt"), "123456789012\n400638133393\n");
        WriteText(dir.Path("c.txt"), "590123412345\n12345678901x\n");
        const auto batch = [&](const char* input) {
            return RunTool({"ean13", "--batch", dir.Path(input), "-o", dir.Path("{n}.png")});
        };
        ASSERT_EQ(batch("a.txt").status, 0);
        const RunResult replaced = batch("b.txt");
        ASSERT_EQ(replaced.status, 0) << replaced.err;
        EXPECT_EQ(Sorted(dir.Files()), expected);
        EXPECT_EQ(ReadFile(dir.Path("1.png")), Single("ean13", "123456789012", "png"));
        EXPECT_EQ(ReadFile(dir.Path("2.png")), Single("ean13", "400638133393", "png"));
        // A refused line: the files of the run before stay as they were.
        EXPECT_EQ(batch("c.txt").status, 1);
        EXPECT_EQ(Sorted(dir.Files()), expected);
        EXPECT_EQ(ReadFile(dir.Path("1.png")), Single("ean13", "123456789012", "png"));
    }
}

TEST(Batch, StandardInput) {
    ScratchDir dir;
    const RunResult run = RunTool({"upca", "--batch", "-", "-o", dir.Path("upc{n}.pdf")},
                                  "03600029145\n01234567890");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Sorted(dir.Files()), Sorted({"upc1.pdf", "upc2.pdf"}));
    EXPECT_EQ(ReadFile(dir.Path("upc2.pdf")), Single("upca", "01234567890", "pdf"));
}

TEST(Batch, UsageAndFileErrors) {
    ScratchDir dir;
    WriteText(dir.Path("in.txt"), "1\n");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } kCases[] = {
        {{"code39", "--batch", dir.Path("in.txt")}, 2, "--batch needs -o PATTERN"},
        {{"code39", "--batch", dir.Path("in.txt"), "-o", "-", "--format", "png"}, 2,
         "-o takes a PATTERN, not -"},
        {{"code39", "A", "--batch", dir.Path("in.txt"), "-o", dir.Path("x.png")}, 2,
         "unexpected argument 'A'"},
        {{"--batch", dir.Path("in.txt"), "-o", dir.Path("x.png")}, 2, "SYMBOLOGY is needed"},
        {{"code39", "A", "--keep-going", "-o", dir.Path("x.png")}, 2, "--keep-going needs --batch"},
        {{"code39", "--batch", dir.Path("in.txt"), "-o", dir.Path("{n}.gif")}, 2,
         "cannot tell the format"},
        {{"code39", "--batch", dir.Path("missing.txt"), "-o", dir.Path("{n}.png")}, 1,
         "kivbcd: cannot read '" + dir.Path("missing.txt") + "': No such file or directory"},
        {{"code39", "--batch", dir.Path("in.txt"), "-o", dir.Path("no/{n}.png")}, 1,
         "kivbcd: line 1: cannot write '" + dir.Path("no/1.png") + "'"},
        // A label too small for the symbol is an option error, as for one label.
        {{"code39", "--batch", dir.Path("in.txt"), "-o", dir.Path("b{n}.zpl"), "--label", "10x10"},
         2, "kivbcd: line 1: the symbol"},
    };
    for (const auto& c : kCases) {
        const RunResult run = RunTool(c.args);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(dir.Files(), std::vector<std::string>({"in.txt"}));
    }
}

TEST(BatchInput, AByteOrderMarkIsNoDataAndSpacesAreData) {
    ScratchDir dir;
    // Notepad's and Excel's UTF-8 starts with a byte order mark.
    WriteText(dir.Path("bom.txt"), "\xEF\xBB\xBF" "400638133393\r\n590123412345\r\n");
    const RunResult bom = RunTool({"ean13", "--batch", dir.Path("bom.txt"), "-o", dir.Path("{n}.png")});
    ASSERT_EQ(bom.status, 0) << bom.err;
    EXPECT_EQ(ReadFile(dir.Path("1.png")), Single("ean13", "400638133393", "png"));
    // A line of spaces is a label of spaces where spaces are data, and
    // refused where they are not; only empty lines are skipped.
    WriteText(dir.Path("spaces.txt"), "A\n  \n\nB\n");
    const RunResult spaces = RunTool({"code128", "--batch", dir.Path("spaces.txt"), "-o", dir.Path("s{n}.svg")});
    ASSERT_EQ(spaces.status, 0) << spaces.err;
    EXPECT_EQ(spaces.err, "kivbcd: '" + dir.Path("spaces.txt") + "': 1 empty line skipped\n");
    EXPECT_EQ(ReadFile(dir.Path("s2.svg")), Single("code128", "  ", "svg"));
    EXPECT_FALSE(FileExists(dir.Path("s3.svg")));
    WriteText(dir.Path("ean.txt"), "400638133393\n   \n");
    const RunResult ean = RunTool({"ean13", "--batch", dir.Path("ean.txt"), "-o", dir.Path("e{n}.png")});
    EXPECT_EQ(ean.status, 1);
    EXPECT_NE(ean.err.find("kivbcd: line 2: ean13: "), std::string::npos)
        << ean.err;
    EXPECT_FALSE(FileExists(dir.Path("e1.png")));
}

TEST(BatchInput, NoDataIsDoneWithAWord) {
    ScratchDir dir;
    for (const std::string text : {"", "\n\n", "\xEF\xBB\xBF"}) {
        WriteText(dir.Path("in.txt"), text);
        const RunResult run = RunTool({"ean13", "--batch", dir.Path("in.txt"), "-o", dir.Path("{n}.png")});
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.err.find("kivbcd: no data in '" + dir.Path("in.txt") + "': nothing written\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(dir.Files(), std::vector<std::string>({"in.txt"}));
    }
    const RunResult piped = RunTool({"ean13", "--batch", "-", "-o", dir.Path("{n}.png")}, "");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "kivbcd: no data in standard input: nothing written\n");
}

// Every name is looked at before the first file is written.
TEST(BatchAllOrNothing, ANameThatCannotBeWrittenStopsTheBatchBeforeAnyFile) {
    ScratchDir dir;
    WriteText(dir.Path("in.txt"), "400638133393\n590123412345\n123456789012\n");
    ASSERT_EQ(mkdir(dir.Path("2.png").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(dir.Path("3.png").c_str(), 0600), 0);
    for (const bool keepGoing : {false, true}) {
        std::vector<std::string> args = {"ean13", "--batch", dir.Path("in.txt"), "-o", dir.Path("{n}.png")};
        if (keepGoing) args.push_back("--keep-going");
        const RunResult run = RunTool(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "kivbcd: line 2: cannot write '" + dir.Path("2.png") + "': it is a directory\n"
                           "kivbcd: line 3: cannot write '" + dir.Path("3.png") + "': it is not a plain file\n");
        EXPECT_EQ(Sorted(dir.Files()), Sorted({"in.txt", "2.png", "3.png"}));
    }
    rmdir(dir.Path("2.png").c_str());
}

TEST(BatchAllOrNothing, NamesThatAreLinksWriteThroughAndTwoLinksToOneFileClash) {
    ScratchDir dir;
    WriteText(dir.Path("target.png"), "old");
    ASSERT_EQ(chmod(dir.Path("target.png").c_str(), 0600), 0);
    ASSERT_EQ(symlink("target.png", dir.Path("1.png").c_str()), 0);
    WriteText(dir.Path("in.txt"), "400638133393\n590123412345\n");
    const RunResult run = RunTool({"ean13", "--batch", dir.Path("in.txt"), "-o", dir.Path("{n}.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    struct stat st {};
    ASSERT_EQ(lstat(dir.Path("1.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(dir.Path("target.png")), Single("ean13", "400638133393", "png"));
    ASSERT_EQ(stat(dir.Path("target.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // 2.png made a link to the same file: two lines would write it.
    ASSERT_EQ(unlink(dir.Path("2.png").c_str()), 0);
    ASSERT_EQ(symlink("target.png", dir.Path("2.png").c_str()), 0);
    const RunResult clash = RunTool({"ean13", "--batch", dir.Path("in.txt"), "-o", dir.Path("{n}.png")});
    EXPECT_EQ(clash.status, 1);
    EXPECT_EQ(clash.err, "kivbcd: line 2: would write '" + dir.Path("2.png") + "' as line 1 does\n");
}

TEST(BatchAllOrNothing, AFileThatFailsAtTheEndTakesBackTheFilesThisRunMade) {
    ScratchDir dir;
    // The third label's PBM is larger than files may be here: its write
    // fails with EFBIG in the last phase, beside files already named.
    WriteText(dir.Path("in.txt"), "A\nB\n" + std::string(30, 'C') + "\nD\n");
    RunSetup small;
    small.fileSizeLimit = 10000;
    ASSERT_LT(Single("code128", "A", "pbm").size(), 10000u);
    ASSERT_GT(Single("code128", std::string(30, 'C'), "pbm").size(), 10000u);
    // A file of the run before is replaced, not taken back.
    WriteText(dir.Path("4.pbm"), "old");
    const RunResult run = RunTool({"code128", "--batch", dir.Path("in.txt"), "-o", dir.Path("{n}.pbm")}, "", small);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kivbcd: line 3: cannot write '" + dir.Path("3.pbm") + "': File too large\n");
    EXPECT_EQ(Sorted(dir.Files()), Sorted({"in.txt", "4.pbm"}));
    const RunResult kept = RunTool({"code128", "--batch", dir.Path("in.txt"), "-o", dir.Path("{n}.pbm"),
                                    "--keep-going"}, "", small);
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(Sorted(dir.Files()), Sorted({"in.txt", "1.pbm", "2.pbm", "4.pbm"}));
    EXPECT_EQ(ReadFile(dir.Path("4.pbm")), Single("code128", "D", "pbm"));
}

TEST(BatchAllOrNothing, TheFirstErrorsAreShownWithACount) {
    ScratchDir dir;
    std::string text;
    for (int i = 0; i < 25; ++i) text += "40063813339x\n";
    WriteText(dir.Path("in.txt"), text);
    const RunResult run = RunTool({"ean13", "--batch", dir.Path("in.txt"), "-o", dir.Path("{n}.png")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 11) << run.err;
    EXPECT_NE(run.err.find("kivbcd: line 10: ean13: 'x'"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("line 11:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("kivbcd: 15 more errors not shown (25 in all)\n"), std::string::npos) << run.err;
}

// 150 EAN-13s at --scale 8 are 100 MB of PBM, far more than the batch holds.
TEST(BatchAllOrNothing, MemoryStaysBoundedAndALateRefusalLeavesNothing) {
    ScratchDir dir;
    std::string text;
    for (int i = 0; i < 150; ++i) text += std::to_string(400638133000 + i) + "\n";
    WriteText(dir.Path("bad.txt"), text + "40063813339x\n");
    const RunResult bad = RunTool({"ean13", "--scale", "8", "--batch", dir.Path("bad.txt"), "-o",
                                   dir.Path("{n}.pbm")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(dir.Files(), std::vector<std::string>({"bad.txt"})) << "temporary files left";
    WriteText(dir.Path("good.txt"), text);
    const RunResult good = RunTool({"ean13", "--scale", "8", "--batch", dir.Path("good.txt"), "-o",
                                    dir.Path("{n}.pbm")});
    ASSERT_EQ(good.status, 0) << good.err;
#if !KIVBCD_TOOL_TEST_ASAN
    EXPECT_LT(good.maxRssKb, 64 * 1024);
#endif
    EXPECT_EQ(dir.Files().size(), 152u);
    const std::string one = ReadFile(dir.Path("001.pbm"));
    EXPECT_GT(one.size(), 600000u);
    ScratchDir single;
    ASSERT_EQ(RunTool({"ean13", "400638133000", "--scale", "8", "-o", single.Path("x.pbm")}).status, 0);
    EXPECT_EQ(one, ReadFile(single.Path("x.pbm")));
    EXPECT_EQ(ReadFile(dir.Path("150.pbm")).size(), one.size());
}

TEST(Stdout, DashWritesThePictureInTheFormatAsked) {
    for (const char* format : {"png", "svg", "pdf", "pbm"}) {
        SCOPED_TRACE(format);
        const RunResult run = RunTool({"ean8", "1234567", "-o", "-", "--format", format});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, Single("ean8", "1234567", format));
    }
    const struct {
        std::vector<std::string> args;
        std::string message;
    } kErrors[] = {
        {{"ean8", "1234567", "-o", "-"}, "-o - needs --format png, svg, pdf or pbm"},
        {{"ean8", "1234567", "--format", "png"}, "--format needs -o FILE or -o -"},
        {{"ean8", "1234567", "-o", "-", "--format", "gif"}, "--format takes png, svg, pdf or pbm"},
        {{"ean8", "1234567", "-o", "x.svg", "--format", "png"}, "--format png does not match"},
    };
    for (const auto& e : kErrors) {
        const RunResult run = RunTool(e.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(e.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // A data error writes nothing to standard output either.
    const RunResult bad = RunTool({"ean8", "123456x", "-o", "-", "--format", "png"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.out.empty());
}

TEST(Cli, VersionNamesTheToolAndTheLibrary) {
    const RunResult run = RunTool({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::regex_match(run.out, std::regex(R"(kivbcd \d+\.\d+\.\d+ \(label library \d+\.\d+\.\d+\)\n)")))
        << run.out;
    // Both are the version the header gives, which the build takes too.
    const std::string version = std::to_string(KIVBCD_VERSION_MAJOR) + "." +
                                std::to_string(KIVBCD_VERSION_MINOR) + "." +
                                std::to_string(KIVBCD_VERSION_PATCH);
    EXPECT_EQ(run.out, "kivbcd " + version + " (label library " + version + ")\n");
}

}  // namespace
}  // namespace kivbcd::tool::testing
