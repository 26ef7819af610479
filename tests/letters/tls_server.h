#pragma once
// A small HTTPS (or plain HTTP) server of the tests' own, on 127.0.0.1, that answers each
// request in one chosen way: the file, a redirect, a slow drip, an endless chunked body,
// or nothing at all. Certificates and the CA come from TestCerts.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace letters_test {

// A CA and server certificates made with the openssl tool in a directory of the test's.
struct TestCerts {
    explicit TestCerts(const std::filesystem::path& dir);
    bool ok = false;
    std::string ca;                  // the CA the client trusts
    std::string goodCert, goodKey;   // signed by the CA for 127.0.0.1 and localhost
    std::string wrongCert, wrongKey; // signed by the CA for another host name only
    std::string selfCert, selfKey;   // self-signed for 127.0.0.1
};

class TestServer {
public:
    enum class Mode {
        Serve,      // 200 with the body
        Redirect,   // 302 to `location`
        Drip,       // the whole answer one byte every `dripMs`
        Chunked,    // 200, chunked, `chunkedBytes` of white space inside the document
        Silent,     // accepts the connection and never says a word (no TLS either)
    };
    struct Options {
        Mode mode = Mode::Serve;
        bool tls = true;
        std::string cert, key;
        std::string body;
        std::string location;
        int dripMs = 2000;
        std::size_t chunkedBytes = 10 * 1024 * 1024;
    };
    explicit TestServer(Options o);
    ~TestServer();
    int port() const { return port_; }
    int connections() const { return connections_.load(); }
    std::vector<std::string> paths() const;

private:
    void serve();
    void handle(int fd);
    Options o_;
    int listen_ = -1;
    int port_ = 0;
    void* ctx_ = nullptr;  // SSL_CTX
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex m_;
    std::vector<std::string> paths_;
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort();

}  // namespace letters_test
