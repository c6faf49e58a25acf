// The command line as a library: a run reads and writes the streams its
// caller gives, never the process's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "kivbcd/label.h"

namespace kivbcd::tool {
namespace {

// Streams in memory: `in` holds the input, `out` and `err` take the output.
struct MemoryStreams {
    // (fmemopen takes no empty buffer: a run given none reads an empty line.)
    explicit MemoryStreams(const std::string& input) : input_(input.empty() ? "\n" : input) {
        in_ = fmemopen(input_.data(), input_.size(), "r");
        out_ = open_memstream(&outText_, &outSize_);
        err_ = open_memstream(&errText_, &errSize_);
    }
    ~MemoryStreams() {
        std::fclose(in_);
        std::fclose(out_);
        std::fclose(err_);
        std::free(outText_);
        std::free(errText_);
    }
    Streams streams() const { return {in_, out_, err_}; }
    std::string Out() const { return {outText_, outSize_}; }
    std::string Err() const { return {errText_, errSize_}; }

private:
    std::string input_;
    std::FILE* in_;
    std::FILE* out_;
    std::FILE* err_;
    char* outText_ = nullptr;
    size_t outSize_ = 0;
    char* errText_ = nullptr;
    size_t errSize_ = 0;
};

TEST(RunCommandLine, WritesTheStreamsItIsGiven) {
    const label::Label ean = label::Render("ean13", "400638133393", {}).value();
    const label::Bytes png = label::Write(ean, label::Format::kPng).value();
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;  // its beginning
    } kCases[] = {
        {{"--list"}, 0, label::ListSymbologies(), ""},
        {{"ean13", "400638133393", "-o", "-", "--format", "png"}, 0,
         std::string(png.begin(), png.end()), ""},
        {{"ean13", "4006381x3393"}, 1, "", "kivbcd: ean13: 'x' at position 8"},
        {{"ean13", "400638133393", "--bogus"}, 2, "",
         "kivbcd: unknown option '--bogus'\nTry 'kivbcd --help' for more information.\n"},
        {{"serve", "--bogus"}, 2, "", "kivbcd serve: unknown option '--bogus'\n"},
    };
    for (const auto& c : kCases) {
        MemoryStreams io("");
        EXPECT_EQ(RunCommandLine(c.args, io.streams()), c.status) << c.args[0];
        EXPECT_EQ(io.Out(), c.out) << c.args[0];
        EXPECT_EQ(io.Err().substr(0, c.err.size()), c.err) << c.args[0];
    }
}

TEST(RunCommandLine, ABatchReadsTheInputItIsGiven) {
    const std::string dir = testing::TempDir() + "command_line_batch";
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    MemoryStreams io("400638133393\n\n590123412345\n");
    EXPECT_EQ(RunCommandLine({"ean13", "--batch", "-", "-o", dir + "/{n}.pbm"}, io.streams()), 0);
    EXPECT_EQ(io.Err(), "kivbcd: standard input: 1 empty line skipped\n");
    std::FILE* third = std::fopen((dir + "/3.pbm").c_str(), "rb");
    ASSERT_NE(third, nullptr);
    std::string bytes;
    for (int c; (c = std::fgetc(third)) != EOF;) bytes += static_cast<char>(c);
    std::fclose(third);
    const label::Bytes pbm =
        label::Write(label::Render("ean13", "590123412345", {}).value(), label::Format::kPbm).value();
    EXPECT_EQ(bytes, std::string(pbm.begin(), pbm.end()));
}

}  // namespace
}  // namespace kivbcd::tool
