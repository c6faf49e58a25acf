// Faults a server on a network meets: garbage, huge and endless requests,
// slow and vanishing clients, a thousand connections at once, a stop under
// load. After each the server must still answer a normal request.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "serve_test_util.h"

namespace kivbcd::serve::testing {
namespace {

using namespace std::chrono_literals;

const std::string kEan13 = "/ean13/400638133393.png";
// A big uncompressed picture (7.3 MB, near the server's limit of 8 MiB of
// bits, more than the socket buffers of both ends hold), so that its answer
// is still being written while the client does not read.
const std::string kBig = "/code128/" + std::string(30, 'W') + ".pbm?scale=13&height=250";

void ExpectServing(const TestServer& server) {
    const HttpResponse response = Get(server.Port(), kEan13);
    EXPECT_EQ(response.status, 200) << "the server no longer answers";
    EXPECT_EQ(response.body.substr(0, 4), "\x89PNG");
}

// Sends the bytes from a thread of its own, as a client does that does not
// wait for the answer; the send may fail once the server has given up.
class Sender {
public:
    Sender(Connection& connection, std::string bytes)
        : thread_([&connection, bytes = std::move(bytes)] { connection.Send(bytes); }) {}
    ~Sender() { thread_.join(); }

private:
    std::thread thread_;
};

TEST(ServeFaults, GarbageInsteadOfARequest) {
    TestServer server({"--quiet"});
    std::mt19937 random(20);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const std::string kGarbage[] = {
        noise,
        std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11),  // a TLS hello
        std::string(64, '\0'),
        "GET\r\n\r\n",
        "GET / HTTP/9.9\r\n\r\n",
        "GET /healthz HTTP/1.1\r\nno colon here\r\n\r\n",
        "GET /healthz HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
        "GET /healthz HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nZZZ\r\n",
        "G\xC3\xA9T /healthz HTTP/1.1\r\n\r\n",
    };
    for (const std::string& garbage : kGarbage) {
        Connection connection(server.Port());
        ASSERT_TRUE(connection.Connected());
        connection.Send(garbage);
        const HttpResponse response = connection.Read();
        EXPECT_TRUE(response.status == 400 || response.status == 0) << response.status;
        EXPECT_TRUE(connection.ClosedByServer(5s));
        ExpectServing(server);
    }
}

TEST(ServeFaults, RequestLineOfOneMebibyte) {
    TestServer server({"--quiet"});
    Connection connection(server.Port());
    {
        Sender sender(connection, "GET /code128/" + std::string(1 << 20, 'a') + ".png HTTP/1.1\r\n\r\n");
        const HttpResponse response = connection.Read();
        EXPECT_EQ(response.status, 414);
        EXPECT_EQ(response.Header("connection"), "close");
    }
    ExpectServing(server);
}

TEST(ServeFaults, HeadersWithoutEnd) {
    TestServer server({"--quiet"});
    Connection connection(server.Port());
    std::string endless = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    while (endless.size() < (1 << 20)) endless += "X-More: and more and more\r\n";
    {
        Sender sender(connection, endless);
        EXPECT_EQ(connection.Read().status, 431);
    }
    ExpectServing(server);
}

// A request a byte a second is cut off at the timeout, and other clients
// are served all the while.
TEST(ServeFaults, SlowClientIsCutOffOthersAreServed) {
    TestServer server({"--quiet", "--timeout", "2"});
    Connection slow(server.Port(), 20s);
    std::atomic<bool> closed{false};
    std::atomic<int> sent{0};
    std::thread trickle([&] {
        const std::string request = GetRequest("/healthz");
        for (const char c : request) {
            if (closed || !slow.Send(std::string_view(&c, 1))) break;
            ++sent;
            std::this_thread::sleep_for(1s);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    int served = 0;
    while (!closed && std::chrono::steady_clock::now() - start < 15s) {
        EXPECT_EQ(Get(server.Port(), kEan13).status, 200);
        ++served;
        closed = slow.ClosedByServer(200ms);
    }
    trickle.join();
    EXPECT_TRUE(closed) << "the slow client was never cut off";
    EXPECT_LT(sent.load(), static_cast<int>(GetRequest("/healthz").size()));
    EXPECT_GE(served, 5);

    // An idle connection after an answer is closed too.
    Connection idle(server.Port());
    ASSERT_TRUE(idle.Send(GetRequest("/healthz")));
    EXPECT_EQ(idle.Read().status, 200);
    EXPECT_TRUE(idle.ClosedByServer(10s));
    ExpectServing(server);
}

TEST(ServeFaults, ClientGoneMidAnswer) {
    TestServer server({"--quiet"});
    const HttpResponse whole = Get(server.Port(), kBig);
    ASSERT_EQ(whole.status, 200) << whole.body;
    ASSERT_GT(whole.body.size(), 7000000u);
    for (int i = 0; i < 20; ++i) {
        auto connection = std::make_unique<Connection>(server.Port(), 10s, 4096);
        ASSERT_TRUE(connection->Send(GetRequest(kBig)));
        char some[100];
        ASSERT_GT(recv(connection->Fd(), some, sizeof some, 0), 0);
        connection.reset();  // closed with most of the answer unread: a reset
    }
    ExpectServing(server);
    EXPECT_EQ(Get(server.Port(), kBig).body, whole.body);
}

// The server's address space limited to what it holds now and 4 MB more:
// kBig's bits alone are more, a small label's are not.
TEST(ServeFaults, MemoryRunningOutIsA503AndTheServerGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit here";
#else
    TestServer server({"--quiet"});
    ExpectServing(server);
    std::ifstream status("/proc/" + std::to_string(server.Pid()) + "/status");
    long vmKb = 0;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) vmKb = std::stol(line.substr(7));
    ASSERT_GT(vmKb, 0);
    const rlimit limit{static_cast<rlim_t>(vmKb + 4096) << 10,
                       static_cast<rlim_t>(vmKb + 4096) << 10};
    ASSERT_EQ(prlimit(server.Pid(), RLIMIT_AS, &limit, nullptr), 0);
    const HttpResponse big = Get(server.Port(), kBig);
    EXPECT_EQ(big.status, 503);
    EXPECT_EQ(big.body, "out of memory for this request\n");
    ExpectServing(server);
#endif
}

TEST(ServeFaults, ThousandConnectionsAtOnce) {
    TestServer server({"--quiet"});
    std::vector<std::unique_ptr<Connection>> connections;
    for (int i = 0; i < 1000; ++i) {
        connections.push_back(std::make_unique<Connection>(server.Port(), 30s));
        ASSERT_TRUE(connections.back()->Connected()) << i;
    }
    for (auto& connection : connections) ASSERT_TRUE(connection->Send(GetRequest(kEan13)));
    int answered = 0;
    for (auto& connection : connections) answered += connection->Read().status == 200;
    EXPECT_EQ(answered, 1000);
    connections.clear();
    ExpectServing(server);
}

// Beyond the limit a connection gets 503 and is closed; once others have
// gone, new ones are served again.
TEST(ServeFaults, ConnectionLimit) {
    TestServer server({"--quiet", "--max-connections", "8"});
    std::vector<std::unique_ptr<Connection>> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(std::make_unique<Connection>(server.Port()));
        ASSERT_TRUE(held.back()->Send(GetRequest("/healthz")));
        ASSERT_EQ(held.back()->Read().status, 200);
    }
    Connection over(server.Port());
    const HttpResponse refused = over.Read();
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body, "too many connections (limit)\n");
    held.clear();
    HttpResponse again;
    for (int attempt = 0; attempt < 100 && again.status != 200; ++attempt) {
        std::this_thread::sleep_for(20ms);
        again = Get(server.Port(), kEan13);
    }
    EXPECT_EQ(again.status, 200);
}

// SIGTERM under load: the server stops accepting at once, answers what is
// in flight (here a big answer its client reads only afterwards), ends no
// answer halfway, and exits 0.
TEST(ServeFaults, SigtermDuringLoad) {
    TestServer server({"--quiet"});
    Connection inFlight(server.Port(), 30s, 4096);
    ASSERT_TRUE(inFlight.Send(GetRequest(kBig)));

    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::atomic<int> truncated{0};
    std::vector<std::thread> load;
    for (int i = 0; i < 8; ++i) {
        load.emplace_back([&] {
            while (!stop) {
                Connection connection(server.Port());
                if (!connection.Connected()) return;  // refused: the server stopped accepting
                for (int n = 0; n < 20 && !stop; ++n) {
                    if (!connection.Send(GetRequest(kEan13))) break;
                    const HttpResponse response = connection.Read();
                    if (response.truncated) ++truncated;
                    if (response.status == 0) break;
                    EXPECT_EQ(response.status, 200);
                    ++answered;
                }
            }
        });
    }
    while (answered < 500) std::this_thread::sleep_for(1ms);
    server.Signal(SIGTERM);

    bool refused = false;
    for (int attempt = 0; attempt < 250 && !refused; ++attempt) {
        refused = !Connection(server.Port()).Connected();
        if (!refused) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(refused) << "still accepting after SIGTERM";
    EXPECT_TRUE(server.Running()) << "exited with an answer in flight";
    stop = true;
    for (auto& thread : load) thread.join();

    const HttpResponse big = inFlight.Read();
    EXPECT_EQ(big.status, 200);
    EXPECT_GT(big.body.size(), 7000000u);
    EXPECT_EQ(server.WaitExit(20s), 0);
    EXPECT_EQ(truncated.load(), 0);
}

}  // namespace
}  // namespace kivbcd::serve::testing
