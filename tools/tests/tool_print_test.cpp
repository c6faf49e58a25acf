// Printer jobs from the tool: the languages by extension or --printer, the
// print options, and the places a job goes besides a file: standard output,
// a device file, and a network printer's raw port, played here by a real
// listener on 127.0.0.1 (an ephemeral port).
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tool_test_util.h"

namespace kivbcd::tool::testing {
namespace {

const std::vector<std::string> kEan13 = {"ean13", "400638133393"};

std::vector<std::string> Args(std::vector<std::string> more) {
    std::vector<std::string> args = kEan13;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The job the tool writes to a file: what every other destination must get.
std::string JobFile(const ScratchDir& dir, const std::string& name, std::vector<std::string> more) {
    more.insert(more.end(), {"-o", dir.Path(name)});
    const RunResult run = RunTool(Args(more));
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadFile(dir.Path(name));
}

TEST(PrintJobs, TheExtensionOrPrinterPicksTheLanguage) {
    ScratchDir dir;
    // The first bytes of each language's job (the writers' own tests work
    // the whole jobs out by hand).
    EXPECT_EQ(JobFile(dir, "a.zpl", {}).rfind("^XA\n^PW339\n^LL252\n", 0), 0u);
    EXPECT_EQ(JobFile(dir, "a.epl", {}).rfind("\nN\nq339\nQ252,24\nGW0,0,43,252,", 0), 0u);
    EXPECT_EQ(JobFile(dir, "a.tspl", {}).rfind("SIZE 42.42 mm,31.53 mm\r\n", 0), 0u);
    EXPECT_EQ(JobFile(dir, "a.escpos", {}).rfind("\x1b@\x1dv0", 0), 0u);
    // .bin and standard output take the language from --printer.
    EXPECT_EQ(JobFile(dir, "a.bin", {"--printer", "tspl"}), ReadFile(dir.Path("a.tspl")));
    const RunResult out = RunTool(Args({"--printer", "epl", "-o", "-"}));
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, ReadFile(dir.Path("a.epl")));
}

TEST(PrintJobs, LabelOriginCopiesAndCut) {
    ScratchDir dir;
    // 60 x 40 mm at 203 dpi is 480 x 320 dots.
    const std::string zpl =
        JobFile(dir, "a.zpl", {"--label", "60x40mm", "--origin", "20,10", "--copies", "3"});
    EXPECT_EQ(zpl.rfind("^XA\n^PW480\n^LL320\n^LH0,0\n^FO20,10^GFA,", 0), 0u) << zpl.substr(0, 40);
    EXPECT_NE(zpl.find("^PQ3\n^XZ\n"), std::string::npos);
    const std::string escpos = JobFile(dir, "a.escpos", {"--cut"});
    EXPECT_EQ(escpos.substr(escpos.size() - 4), std::string("\x1dV\x42\x00", 4));
}

TEST(PrintJobs, ModuleInMillimetresShowsWhatItCameTo) {
    ScratchDir dir;
    struct Case {
        const char* dpi;
        const char* note;
    };
    for (const Case c : {Case{"203", "kivbcd: --module-mm 0.33 at 203 dpi: 3 dots, 0.375 mm\n"},
                         Case{"300", "kivbcd: --module-mm 0.33 at 300 dpi: 4 dots, 0.339 mm\n"}}) {
        const RunResult run =
            RunTool(Args({"--module-mm", "0.33", "--dpi", c.dpi, "-o", dir.Path("a.zpl")}));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.note);
    }
}

TEST(PrintJobs, UsageErrorsWriteNothing) {
    ScratchDir dir;
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"-o", dir.Path("a.bin")}, "needs --printer zpl, epl, tspl or escpos"},
        {{"--printer", "zpl"}, "--printer needs -o"},
        {{"--printer", "epl", "-o", dir.Path("a.zpl")}, "--printer epl does not match the name"},
        {{"--copies", "2", "-o", dir.Path("a.png")}, "--copies does not apply to png: it is for printer jobs (zpl, epl, tspl, escpos)"},
        {{"--cut", "-o", dir.Path("a.zpl")}, "--cut does not apply to zpl: it is for escpos"},
        {{"--printer", "png", "-o", dir.Path("a.bin")}, "--printer takes zpl, epl, tspl or escpos"},
        {{"--label", "300x100", "-o", dir.Path("a.zpl")}, "does not fit on the label (300 x 100 dots)"},
        {{"--timeout", "0", "--printer", "zpl", "-o", "tcp://127.0.0.1:9"}, "--timeout takes"},
        {{"--printer", "zpl", "-o", "tcp://127.0.0.1:65536"}, "is not tcp://HOST:PORT"},
        {{"--printer", "zpl", "-o", "tcp://:9100"}, "is not tcp://HOST:PORT"},
        {{"--module-mm", "0.33", "--width-index", "5", "-o", dir.Path("a.zpl")},
         "--width-index and --module-mm both set the module; give one"},
        {{"--module-mm", "0.1", "-o", dir.Path("a.zpl")}, "kivbcd: --module-mm 0.1 is 1 dot"},
        {{"--printer", "zpl", "-o", dir.Path("a")}, "use .zpl, .epl, .tspl, .escpos or .bin"},
        {{"--scale", "2", "-o", dir.Path("a.zpl")}, "--scale does not apply to zpl: it is for png and pbm"},
    };
    for (const Case& c : cases) {
        const RunResult run = RunTool(Args(c.args));
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_TRUE(dir.Files().empty());
}

TEST(PrintJobs, ADeviceFileIsWrittenWholeInPlace) {
    ScratchDir dir;
    const std::string job = JobFile(dir, "a.zpl", {});
    // A FIFO stands in for a printer's character device: written in place,
    // read here as the printer would. Its reader is open before the tool
    // runs (the tool refuses a FIFO nobody reads), and a write end of our own
    // keeps the reader from an early end of file; the job fits the pipe's
    // buffer, so it is all there once the tool has ended.
    const std::string fifo = dir.Path("lp0");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int holder = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_LT(job.size(), 4096u);  // within the buffer of any pipe
    const RunResult run = RunTool(Args({"--printer", "zpl", "-o", fifo}));
    EXPECT_EQ(run.status, 0) << run.err;
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<size_t>(n));
    close(holder);
    close(reader);
    EXPECT_EQ(received, job);

    // A printer that is not plugged in.
    const RunResult missing = RunTool(Args({"--printer", "zpl", "-o", "/dev/kivbcd-no-printer"}));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "kivbcd: /dev/kivbcd-no-printer: No such file or directory\n");

    // A device that takes nothing: /dev/full fails every write.
    const RunResult full = RunTool(Args({"--printer", "zpl", "-o", "/dev/full"}));
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "kivbcd: /dev/full: No space left on device (0 of " +
                            std::to_string(job.size()) + " bytes written)\n");
}

// A listening socket on 127.0.0.1 with a port of the kernel's choosing.
class Listener {
public:
    explicit Listener(int receiveBuffer = 0) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Set before listen, so that accepted connections get it too.
        if (receiveBuffer > 0)
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 4) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            ADD_FAILURE() << "no listener on 127.0.0.1";
        port_ = ntohs(a.sin_port);
    }
    ~Listener() { Close(); }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    std::string Target() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

    // Whether a connection waits to be accepted.
    bool Called() {
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
        const int c = accept(fd_, nullptr, nullptr);
        if (c >= 0) close(c);
        return c >= 0;
    }

    // Takes one connection, reads it to its end and closes it, as a printer
    // on its raw port does.
    std::string ReceiveOne() {
        const int c = accept(fd_, nullptr, nullptr);
        std::string got;
        char buffer[65536];
        for (ssize_t n; c >= 0 && (n = read(c, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
        if (c >= 0) close(c);
        return got;
    }

    // Reads the job to its end but keeps the connection open until `done`,
    // as many printers do.
    std::string ReceiveHoldingOpen(std::future<void> done) {
        const int c = accept(fd_, nullptr, nullptr);
        std::string got;
        char buffer[65536];
        for (ssize_t n; c >= 0 && (n = read(c, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
        done.wait();
        if (c >= 0) close(c);
        return got;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(PrintJobs, AFifoNobodyReadsIsAnError) {
    // Opening it the usual way would wait for a reader for ever.
    ScratchDir dir;
    const std::string fifo = dir.Path("printer");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const RunResult run = RunTool(Args({"--printer", "zpl", "-o", fifo}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kivbcd: " + fifo + ": no program reads this FIFO\n");
}

TEST(PrintJobs, PlainFilesUnderDevShmAreFiles) {
    // /dev/shm holds plain files, not devices: written whole, by the extension.
    struct stat st;
    if (stat("/dev/shm", &st) != 0 || !S_ISDIR(st.st_mode) || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no writable /dev/shm";
    ScratchDir dir;
    const std::string job = JobFile(dir, "a.zpl", {});
    const std::string name = "/dev/shm/kivbcd-test-" + std::to_string(getpid());
    for (const char* extension : {".zpl", ".png"}) {
        const RunResult run = RunTool(Args({"-o", name + extension}));
        EXPECT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(ReadFile(name + ".zpl"), job);
    EXPECT_EQ(ReadFile(name + ".png").rfind("\x89PNG", 0), 0u);
    unlink((name + ".zpl").c_str());
    unlink((name + ".png").c_str());
}

TEST(PrintJobs, ANetworkPrinterGetsTheJobByteForByte) {
    ScratchDir dir;
    for (const char* language : {"zpl", "escpos"}) {
        const std::string job = JobFile(dir, std::string("a.") + language, {"--copies", "2"});
        Listener printer;
        std::string received;
        std::thread accepting([&] { received = printer.ReceiveOne(); });
        const RunResult run =
            RunTool(Args({"--printer", language, "--copies", "2", "-o", printer.Target()}));
        accepting.join();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(received, job) << language;
    }
}

TEST(PrintJobs, APrinterThatKeepsTheConnectionOpenHasTheJob) {
    ScratchDir dir;
    const std::string job = JobFile(dir, "a.zpl", {});
    Listener printer;
    std::promise<void> ran;
    std::string received;
    std::thread accepting([&] { received = printer.ReceiveHoldingOpen(ran.get_future()); });
    const RunResult run =
        RunTool(Args({"--printer", "zpl", "--timeout", "0.2", "-o", printer.Target()}));
    ran.set_value();
    accepting.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(received, job);
}

TEST(PrintJobs, ARefusedConnectionIsAnError) {
    Listener closed;
    const std::string target = closed.Target();
    closed.Close();  // nothing listens on the port any more
    const RunResult run = RunTool(Args({"--printer", "zpl", "-o", target}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kivbcd: " + target + ": Connection refused\n");
}

TEST(PrintJobs, APrinterThatTakesNothingTimesOut) {
    // The listener never accepts or reads, and its window is small: a job of
    // some 21 MB (2 000 receipts) cannot fit in the buffers between.
    Listener stuck(4096);
    const RunResult run = RunTool(Args(
        {"--printer", "escpos", "--copies", "2000", "--timeout", "0.3", "-o", stuck.Target()}));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(stuck.Target() + ": the printer took nothing for 0.3 s ("),
              std::string::npos)
        << run.err;
}

std::string BatchFile(const ScratchDir& dir, const std::string& lines) {
    const std::string path = dir.Path("lines.txt");
    std::ofstream(path) << lines;
    return path;
}

TEST(PrintJobs, ABatchIsOneJobOfEveryLabelOrAJobALine) {
    ScratchDir dir;
    const std::string lines = BatchFile(dir, "400638133393\n501234567890\n\n978020137962\n");
    std::string all;
    for (const char* data : {"400638133393", "501234567890", "978020137962"}) {
        const RunResult one = RunTool({"ean13", data, "--copies", "2", "-o", dir.Path("one.zpl")});
        ASSERT_EQ(one.status, 0) << one.err;
        all += ReadFile(dir.Path("one.zpl"));
    }
    const RunResult run =
        RunTool({"ean13", "--batch", lines, "--copies", "2", "-o", dir.Path("all.zpl")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir.Path("all.zpl")), all);

    Listener printer;
    std::string received;
    std::thread accepting([&] { received = printer.ReceiveOne(); });
    const RunResult sent = RunTool(
        {"ean13", "--batch", lines, "--copies", "2", "--printer", "zpl", "-o", printer.Target()});
    accepting.join();
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(received, all);

    // {n} in the name: a job a line.
    const RunResult each =
        RunTool({"ean13", "--batch", lines, "--copies", "2", "-o", dir.Path("label{n}.zpl")});
    EXPECT_EQ(each.status, 0) << each.err;
    EXPECT_EQ(ReadFile(dir.Path("label1.zpl")) + ReadFile(dir.Path("label2.zpl")) +
                  ReadFile(dir.Path("label4.zpl")),
              all);
}

// 48 receipts of about 1 MB of raster each: more than a batch holds in
// memory, so most of the job waits in a temporary file, and goes out in the
// order of the lines all the same.
TEST(PrintJobs, ABatchJobLargerThanMemoryGoesOutWholeAndInOrder) {
    ScratchDir dir;
    std::string text;
    std::string all;
    const std::vector<std::string> options = {"--width-index", "8", "--height", "2000",
                                              "--printer", "escpos"};
    for (int i = 0; i < 48; ++i) {
        const std::string data = "RECEIPT-" + std::to_string(1000 + i) + "-ABCDEFGHIJKLMNOP";
        text += data + "\n";
        std::vector<std::string> args = {"code128", data, "-o", dir.Path("one.escpos")};
        args.insert(args.end(), options.begin(), options.end());
        ASSERT_EQ(RunTool(args).status, 0);
        all += ReadFile(dir.Path("one.escpos"));
    }
    ASSERT_GT(all.size(), size_t{40} << 20);
    const std::string lines = BatchFile(dir, text);
    std::vector<std::string> args = {"code128", "--batch", lines, "-o", dir.Path("all.escpos")};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult run = RunTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadFile(dir.Path("all.escpos")) == all) << "the job differs";
#if !KIVBCD_TOOL_TEST_ASAN
    // What the batch holds (16 MB) and a label being made on each core
    // (its bitmap and its job, 2 MB), where the whole job twice was 118 MB
    // on 15 cores.
    const long cores = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_LT(run.maxRssKb, (32 + 3 * cores) * 1024);
#endif

    Listener printer;
    std::string received;
    std::thread accepting([&] { received = printer.ReceiveOne(); });
    args[4] = printer.Target();
    const RunResult sent = RunTool(args);
    accepting.join();
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_TRUE(received == all) << "the job sent differs";
}

TEST(PrintJobs, ARefusedBatchLineSendsNothing) {
    ScratchDir dir;
    const std::string lines = BatchFile(dir, "400638133393\n40063813339X\n");
    Listener printer;
    const RunResult run = RunTool({"ean13", "--batch", lines, "--printer", "zpl", "-o", printer.Target()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("kivbcd: line 2: ean13: "), std::string::npos) << run.err;
    EXPECT_FALSE(printer.Called());
}

// All or nothing after many good lines, in every place a batch writes to:
// a file a line, one job to a file, a job a line, standard output and a
// network printer. The one bad line comes last, when the good ones before
// it may already be made.
TEST(PrintJobs, ARefusalAfterManyGoodLinesWritesNothingInAnyOutputMode) {
    ScratchDir dir;
    std::string text;
    for (int i = 0; i < 500; ++i) text += std::to_string(400638133000 + i) + "\n";
    const std::string lines = BatchFile(dir, text + "40063813339X\n");
    const std::string refusal = "kivbcd: line 501: ean13: 'X' at position 12 is not accepted";
    const std::vector<std::vector<std::string>> kModes = {
        {"-o", dir.Path("{n}.png")},
        {"-o", dir.Path("all.zpl")},
        {"--printer", "epl", "-o", dir.Path("all.bin")},
        {"-o", dir.Path("{n}.zpl")},
        {"--printer", "zpl", "-o", "-"},
    };
    for (const auto& mode : kModes) {
        SCOPED_TRACE(mode.back());
        std::vector<std::string> args = {"ean13", "--batch", lines};
        args.insert(args.end(), mode.begin(), mode.end());
        const RunResult run = RunTool(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.rfind(refusal, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out.size() << " bytes on standard output";
        EXPECT_EQ(dir.Files(), std::vector<std::string>({"lines.txt"}));
    }
    Listener printer;
    const RunResult sent =
        RunTool({"ean13", "--batch", lines, "--printer", "zpl", "-o", printer.Target()});
    EXPECT_EQ(sent.status, 1);
    EXPECT_EQ(sent.err.rfind(refusal, 0), 0u) << sent.err;
    EXPECT_FALSE(printer.Called());

    // One job past the 16 MB a batch holds in memory, most of it waiting in
    // a temporary file when the last line is refused: 40 receipts of 1 MB,
    // most of them made before a core takes the last line.
    std::string receipts;
    for (int i = 0; i < 40; ++i)
        receipts += "RECEIPT-" + std::to_string(1000 + i) + "-ABCDEFGHIJKLMNOP\n";
    const std::string big = BatchFile(dir, receipts + "RECEIPT-\xFF\n");
    for (const std::string& target : {dir.Path("all.escpos"), std::string("-")}) {
        SCOPED_TRACE(target);
        const RunResult run = RunTool({"code128", "--batch", big, "--width-index", "8", "--height",
                                       "2000", "--printer", "escpos", "-o", target});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.rfind("kivbcd: line 41: code128: 0xFF at character 9", 0), 0u) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out.size() << " bytes on standard output";
        EXPECT_EQ(dir.Files(), std::vector<std::string>({"lines.txt"}));
    }
}

}  // namespace
}  // namespace kivbcd::tool::testing
