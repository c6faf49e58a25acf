// Faults a server on a network meets: garbage, huge and endless requests,
// slow and vanishing clients, a thousand connections at once, a stop under
// load. After each the server must still answer a normal request.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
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
    EXPECT_EQ(big.Header("retry-after"), "1");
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

// One address may hold only so many connections; another address is
// served all the while, and the first again once it lets some go.
TEST(ServeFaults, ConnectionsPerClientAddress) {
    TestServer server({"--quiet", "--max-connections-per-client", "20"});
    std::vector<std::unique_ptr<Connection>> held;
    for (int i = 0; i < 20; ++i) {
        held.push_back(std::make_unique<Connection>(server.Port()));
        ASSERT_TRUE(held.back()->Send(GetRequest("/healthz")));
        ASSERT_EQ(held.back()->Read().status, 200) << i;
    }
    std::vector<std::unique_ptr<Connection>> refused;
    for (int i = 0; i < 50; ++i) {
        refused.push_back(std::make_unique<Connection>(server.Port()));
        const HttpResponse response = refused.back()->Read();
        ASSERT_EQ(response.status, 503) << i;
        EXPECT_EQ(response.body, "too many connections from your address (limit)\n");
        EXPECT_EQ(response.Header("retry-after"), "10");
    }
    Connection other(server.Port(), std::chrono::seconds(10), 0, "127.0.0.2");
    ASSERT_TRUE(other.Connected()) << "no 127.0.0.2 on this machine";
    ASSERT_TRUE(other.Send(GetRequest(kEan13)));
    EXPECT_EQ(other.Read().status, 200);

    held.pop_back();
    HttpResponse again;
    for (int attempt = 0; attempt < 100 && again.status != 200; ++attempt) {
        std::this_thread::sleep_for(20ms);
        again = Get(server.Port(), kEan13);
    }
    EXPECT_EQ(again.status, 200);
}

// Behind a trusted proxy its connections are not limited per address, and
// the log names the client the proxy added last to X-Forwarded-For.
TEST(ServeFaults, TrustedProxyNamesTheClient) {
    TestServer server({"--max-connections-per-client", "2", "--trusted-proxy", "127.0.0.1"});
    std::vector<std::unique_ptr<Connection>> held;
    for (int i = 0; i < 6; ++i) {
        held.push_back(std::make_unique<Connection>(server.Port()));
        ASSERT_TRUE(held.back()->Send(
            GetRequest("/healthz", "X-Forwarded-For: 203.0.113.9, 198.51.100." + std::to_string(i) + "\r\n")));
        ASSERT_EQ(held.back()->Read().status, 200) << i;
    }
    // No address, or something else: the proxy's own.
    ASSERT_TRUE(held[0]->Send(GetRequest("/healthz", "X-Forwarded-For: nonsense\r\n")));
    EXPECT_EQ(held[0]->Read().status, 200);
    // Another address is limited as ever.
    std::vector<std::unique_ptr<Connection>> direct;
    for (int i = 0; i < 3; ++i) {
        direct.push_back(std::make_unique<Connection>(server.Port(), 10s, 0, "127.0.0.2"));
        ASSERT_TRUE(direct.back()->Send(GetRequest("/healthz", "X-Forwarded-For: 192.0.2.1\r\n")));
    }
    EXPECT_EQ(direct[0]->Read().status, 200);
    EXPECT_EQ(direct[1]->Read().status, 200);
    EXPECT_EQ(direct[2]->Read().status, 503);
    EXPECT_EQ(server.Terminate(), 0);
    const std::string log = server.Log();
    // The connection refused unread has its line too.
    EXPECT_TRUE(std::regex_search(log, std::regex("\n127\\.0\\.0\\.2 - - \\[[^\\]]+\\] \"-\" 503 47 ")))
        << log;
    EXPECT_NE(log.find("\n198.51.100.5 - - ["), std::string::npos) << log;
    EXPECT_EQ(log.find("203.0.113.9 - - ["), std::string::npos) << log;
    EXPECT_NE(log.find("\n127.0.0.1 - - ["), std::string::npos) << log;
    EXPECT_NE(log.find("\n127.0.0.2 - - ["), std::string::npos) << log;
    EXPECT_EQ(log.find("192.0.2.1 - - ["), std::string::npos) << log;
}

// Large pictures beyond what the render pool holds are refused at once
// with 503 and Retry-After, while small ones are drawn as ever.
TEST(ServeFaults, FullRenderQueueAnswers503AtOnce) {
    TestServer server({"--quiet", "--render-threads", "2", "--queue", "1"});
    constexpr int kClients = 12;
    std::vector<std::unique_ptr<Connection>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<Connection>(server.Port(), 30s));
        ASSERT_TRUE(clients.back()->Send(GetRequest(kBig)));
    }
    // Beside them, a small picture is drawn on a network thread.
    ExpectServing(server);
    int drawn = 0;
    int busy = 0;
    for (auto& client : clients) {
        const HttpResponse response = client->Read();
        if (response.status == 200) {
            ++drawn;
            EXPECT_GT(response.body.size(), 7000000u);
        } else {
            ++busy;
            EXPECT_EQ(response.status, 503);
            EXPECT_EQ(response.Header("retry-after"), "1");
            EXPECT_EQ(response.body, "the server is busy: try again later\n");
        }
    }
    // One thread draws heavy pictures while the other waits for medium ones;
    // one more waits in the queue.
    EXPECT_GE(drawn, 2);
    EXPECT_GE(busy, 1);
    EXPECT_EQ(drawn + busy, kClients);
    ExpectServing(server);
    EXPECT_EQ(Get(server.Port(), kBig).status, 200);
}

// One client's many large pictures take a share of the queue, not all of
// it, and the clients take turns: another address asking for one while
// the first floods the server gets it.
TEST(ServeFaults, ClientsTakeTurnsInTheRenderQueue) {
    TestServer server({"--quiet", "--render-threads", "2", "--queue", "8"});
    std::vector<std::unique_ptr<Connection>> flood;
    for (int i = 0; i < 12; ++i) {
        flood.push_back(std::make_unique<Connection>(server.Port(), 30s));
        ASSERT_TRUE(flood.back()->Send(GetRequest(kBig)));
    }
    Connection other(server.Port(), 30s, 0, "127.0.0.2");
    ASSERT_TRUE(other.Send(GetRequest(kBig)));
    const HttpResponse theirs = other.Read();
    EXPECT_EQ(theirs.status, 200) << theirs.body.substr(0, 80);
    int drawn = 0;
    for (auto& connection : flood) drawn += connection->Read().status == 200;
    // One drawing and a quarter of the queue waiting, of the first's.
    EXPECT_GE(drawn, 2);
    EXPECT_LE(drawn, 6);
    ExpectServing(server);
}

// Clients that ask for large answers and read none hold at most the answer
// budget; beyond it large pictures get 503, small ones are still served.
TEST(ServeFaults, NeverReadingClientsHoldAtMostTheAnswerBudget) {
    TestServer server({"--quiet", "--answer-memory", "32"});
    ExpectServing(server);
    const long before = StatusKiB(server.Pid(), "VmRSS");
    ASSERT_GT(before, 0);
    constexpr int kClients = 24;  // 175 MB of answers, were they all drawn
    std::vector<std::unique_ptr<Connection>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<Connection>(server.Port(), 30s, 4096));
        ASSERT_TRUE(clients.back()->Send(GetRequest(kBig)));
    }
    // Until every request is answered or waits unread: a bounded wait.
    long peak = before;
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(50ms);
        peak = std::max(peak, StatusKiB(server.Pid(), "VmRSS"));
    }
    ExpectServing(server);
    if (!kAddressSanitizer) {
        EXPECT_LT(peak - before, 80 * 1024) << "KiB resident beyond the start";
    }
    int refused = 0;
    for (auto& client : clients) {
        char some[256];
        const ssize_t got = recv(client->Fd(), some, sizeof some, 0);
        if (got <= 12 || std::string_view(some, 12) != "HTTP/1.1 503") continue;
        ++refused;
        // Every 503 tells when to try again.
        EXPECT_NE(std::string_view(some, static_cast<size_t>(got)).find("\r\nRetry-After: 1\r\n"),
                  std::string_view::npos)
            << std::string_view(some, static_cast<size_t>(got));
    }
    EXPECT_GE(refused, kClients - 5);
    clients.clear();
    HttpResponse again;
    for (int attempt = 0; attempt < 100 && again.status != 200; ++attempt) {
        std::this_thread::sleep_for(20ms);
        again = Get(server.Port(), kBig);
    }
    EXPECT_EQ(again.status, 200);
    // A job larger than the whole budget is refused for good: 400, not 503.
    const HttpResponse never = Get(server.Port(), "/ean13/400638133393.escpos?copies=2000");
    EXPECT_EQ(never.status, 400);
    EXPECT_NE(never.body.find("more than this server's 32 MiB for answers in flight"), std::string::npos)
        << never.body;
    EXPECT_EQ(Get(server.Port(), "/ean13/400638133393.escpos?copies=20").status, 200);
}

// Memory running out while a picture is drawn is a 503 for that request;
// the server goes on. Its address space is capped a little above what it
// uses (prlimit on the running server), so that a large answer cannot be
// had while small ones still can. With one heap for all threads: a
// thread's own heap is reserved whole at its start, and a large block that
// cannot be mapped would be taken from that reserve.
TEST(ServeFaults, AllocationFailureIsA503) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer ends a process out of memory";
    setenv("MALLOC_ARENA_MAX", "1", 1);
    TestServer server({"--quiet", "--render-threads", "2"});
    unsetenv("MALLOC_ARENA_MAX");
    ASSERT_EQ(Get(server.Port(), kBig).status, 200);  // every thread's heap made
    ExpectServing(server);
    const long size = StatusKiB(server.Pid(), "VmSize");
    ASSERT_GT(size, 0);
    const rlimit cap{static_cast<rlim_t>(size + 2048) * 1024, static_cast<rlim_t>(size + 2048) * 1024};
    ASSERT_EQ(prlimit(server.Pid(), RLIMIT_AS, &cap, nullptr), 0);
    for (int i = 0; i < 3; ++i) {
        const HttpResponse response = Get(server.Port(), kBig);
        EXPECT_EQ(response.status, 503) << i << ": " << response.body.substr(0, 80);
        EXPECT_EQ(response.body, "out of memory for this request\n");
        EXPECT_EQ(response.Header("retry-after"), "1");
        ExpectServing(server);
    }
    EXPECT_TRUE(server.Running());
}

}  // namespace
}  // namespace kivbcd::serve::testing
