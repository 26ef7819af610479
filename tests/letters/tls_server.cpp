/*
 * Gives network tests a local HTTP or HTTPS peer whose misbehaviour can be chosen. TestCerts has
 * the openssl tool write a CA and three server certificates; a TestServer takes one of them,
 * listens on a loopback port picked by the system and answers on its own thread, one connection at
 * a time, as its mode says. That thread shares the stop flag, the connection count and the
 * mutex-guarded list of request paths with the test, and its waits are short so that the
 * destructor can join it.
 */
#include "tls_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>

namespace letters_test {

namespace fs = std::filesystem;

namespace {

// True only if the shell reports exit status 0; a missing openssl tool therefore shows up as
// false, with its output discarded.
bool run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

// Quoted for the shell, so a directory with spaces stays one argument.
std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

// A key and a certificate request, signed by the CA (or by itself) for the names in `san`.
bool makeCert(const fs::path& dir, const std::string& name, const std::string& san, bool selfSigned) {
    const fs::path key = dir / (name + ".key"), csr = dir / (name + ".csr"), pem = dir / (name + ".pem"),
                   ext = dir / (name + ".ext");
    std::ofstream(ext) << "subjectAltName=" << san << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
    const std::string newKey = "openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" + name;
    // The self-signed certificate comes from one command and needs neither the request nor the
    // extension file.
    if (selfSigned)
        return run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=" + name +
                   " -addext subjectAltName=" + san + " -keyout " + q(key) + " -out " + q(pem));
    // Signing reads ca.pem and ca.key from the same directory, so the CA has to exist before this
    // is called.
    return run(newKey + " -keyout " + q(key) + " -out " + q(csr)) &&
           run("openssl x509 -req -days 2 -in " + q(csr) + " -CA " + q(dir / "ca.pem") + " -CAkey " + q(dir / "ca.key") +
               " -CAcreateserial -extfile " + q(ext) + " -out " + q(pem));
}

// A write may take only part of the data, so it goes on until all is sent. A failed write throws
// an int, which handle catches to leave whatever mode it is in.
void sendAll(SSL* ssl, int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const int w = ssl ? SSL_write(ssl, p, static_cast<int>(n)) : static_cast<int>(::send(fd, p, n, MSG_NOSIGNAL));
        if (w <= 0) throw 0;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

}  // namespace

TestCerts::TestCerts(const fs::path& dir) {
    // The CA comes first because the next two are signed with it, and the chain stops at the first
    // failure. "wrong" is signed by the CA but for another name, while "self" has the right
    // address but no CA behind it, so each can be refused for one reason only.
    ok = run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=Lullora Test CA'"
             " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign -keyout " +
             q(dir / "ca.key") + " -out " + q(dir / "ca.pem")) &&
         makeCert(dir, "good", "IP:127.0.0.1,DNS:localhost", false) &&
         makeCert(dir, "wrong", "DNS:wrong.example", false) && makeCert(dir, "self", "IP:127.0.0.1", true);
    ca = (dir / "ca.pem").string();
    goodCert = (dir / "good.pem").string();
    goodKey = (dir / "good.key").string();
    wrongCert = (dir / "wrong.pem").string();
    wrongKey = (dir / "wrong.key").string();
    selfCert = (dir / "self.pem").string();
    selfKey = (dir / "self.key").string();
}

TestServer::TestServer(Options o) : o_(std::move(o)) {
    // SSL_write cannot pass MSG_NOSIGNAL, so a client that hangs up would otherwise end the whole
    // test process. The setting is process-wide and stays after the server is gone.
    std::signal(SIGPIPE, SIG_IGN);
    if (o_.tls) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        // ctx_ is set only when both the certificate and the key load; without it a TLS server
        // accepts connections and closes them at once.
        if (ctx && SSL_CTX_use_certificate_chain_file(ctx, o_.cert.c_str()) == 1 &&
            SSL_CTX_use_PrivateKey_file(ctx, o_.key.c_str(), SSL_FILETYPE_PEM) == 1)
            ctx_ = ctx;
        else if (ctx)
            SSL_CTX_free(ctx);
    }
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port is left at 0, so the system picks a free one and getsockname reads it back. port_
    // is assigned only if all three calls succeed.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listen_, 8) == 0 &&
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port_ = ntohs(a.sin_port);
    // Started last, because the thread uses the context and the listening socket set up above.
    thread_ = std::thread([this] { serve(); });
}

TestServer::~TestServer() {
    // The thread uses the socket and the context until it ends, so it is told to stop and joined
    // before either is released.
    stop_.store(true);
    thread_.join();
    ::close(listen_);
    if (ctx_) SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

std::vector<std::string> TestServer::paths() const {
    // The server thread appends to the list meanwhile, so a copy is made under the lock.
    std::lock_guard<std::mutex> lock(m_);
    return paths_;
}

void TestServer::serve() {
    // One connection at a time, each to its end or until the server stops.
    while (!stop_.load()) {
        pollfd p{listen_, POLLIN, 0};
        // Wakes at least every 50 ms to look at the stop flag, as a blocking accept would hold up
        // the destructor.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Counted before any handshake, so silent and refused connections are included.
        connections_.fetch_add(1);
        handle(fd);
        ::close(fd);
    }
}

void TestServer::handle(int fd) {
    // Reads give up after 200 ms, which lets the loops below check the stop flag and their
    // deadline.
    timeval tv{0, 200 * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // Comes before the TLS part, so a silent server does not even answer the handshake and just
    // holds the connection open.
    if (o_.mode == Mode::Silent) {
        while (!stop_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return;
    }
    SSL* ssl = nullptr;
    if (o_.tls) {
        if (!ctx_) return;
        ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
        SSL_set_fd(ssl, fd);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int r = 0;
        while ((r = SSL_accept(ssl)) != 1 && !stop_.load() && std::chrono::steady_clock::now() < until) {
            const int e = SSL_get_error(ssl, r);
            // A receive timeout shows up as one of these and is tried again; anything else is a
            // real failure and ends the handshake.
            if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE && !(e == SSL_ERROR_SYSCALL && errno == EAGAIN))
                break;
        }
        if (r != 1) {  // the client refused our certificate, or went
            SSL_free(ssl);
            // OpenSSL's error queue belongs to the thread, and SSL_get_error consults it, so
            // leftovers would distort the next connection.
            ERR_clear_error();
            return;
        }
    }
    try {
        std::string request;
        char buf[2048];
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Reads up to the blank line that ends the headers, for 5 seconds at most; a body is not
        // waited for.
        while (request.find("\r\n\r\n") == std::string::npos && !stop_.load() &&
               std::chrono::steady_clock::now() < until) {
            const int n = ssl ? SSL_read(ssl, buf, sizeof buf) : static_cast<int>(::recv(fd, buf, sizeof buf, 0));
            if (n > 0) request.append(buf, static_cast<std::size_t>(n));
            else if (!(n < 0 && (errno == EAGAIN || (ssl && SSL_get_error(ssl, n) == SSL_ERROR_WANT_READ)))) break;
        }
        {
            // For "GET /a.xml HTTP/1.1" the spaces are at 3 and 10, so 6 characters from index 4
            // give "/a.xml". Without two spaces the whole request is kept. It is recorded before
            // the answer is sent, so a client that has its answer finds its path in the list.
            const auto sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
            std::lock_guard<std::mutex> lock(m_);
            paths_.push_back(sp1 == std::string::npos || sp2 == std::string::npos ? request
                                                                                   : request.substr(sp1 + 1, sp2 - sp1 - 1));
        }
        auto send = [&](const std::string& s) { sendAll(ssl, fd, s.data(), s.size()); };
        switch (o_.mode) {
            case Mode::Serve:
                send("HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nContent-Length: " + std::to_string(o_.body.size()) +
                     "\r\nConnection: close\r\n\r\n" + o_.body);
                break;
            case Mode::Redirect:
                send("HTTP/1.1 302 Found\r\nLocation: " + o_.location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                break;
            case Mode::Drip: {
                const std::string all = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(o_.body.size()) +
                                        "\r\nConnection: close\r\n\r\n" + o_.body;
                // One byte per write, with the pause cut into 20 ms slices to notice a stop. The
                // pause is rounded up: a dripMs of 50 waits three slices, 60 ms.
                for (char c : all) {
                    send(std::string(1, c));
                    for (int waited = 0; waited < o_.dripMs && !stop_.load(); waited += 20)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    if (stop_.load()) break;
                }
                break;
            }
            case Mode::Chunked: {
                send("HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nTransfer-Encoding: chunked\r\n\r\n");
                auto chunk = [&](const std::string& s) {
                    char head[32];
                    // Chunk sizes are written in hexadecimal, so a pad of 16384 bytes is announced
                    // as 4000.
                    std::snprintf(head, sizeof head, "%zx\r\n", s.size());
                    send(head + s + "\r\n");
                };
                const auto cut = o_.body.find("</");
                chunk(o_.body.substr(0, cut));
                const std::string pad(16 * 1024, ' ');
                // The padding goes in front of the first closing tag, in whole blocks of 16 KiB: a
                // chunkedBytes of 20000 sends two blocks, 32768 bytes.
                for (std::size_t sent = 0; sent < o_.chunkedBytes && !stop_.load(); sent += pad.size()) chunk(pad);
                chunk(o_.body.substr(cut));
                // The chunk of length zero ends the body.
                send("0\r\n\r\n");
                break;
            }
            case Mode::Silent: break;
        }
    } catch (int) {
        // the client went away
    }
    // Reached after a full answer and after a failed write alike, so the session is freed on both
    // ways out.
    if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
        ERR_clear_error();
    }
}

// Binds a port picked by the system, notes its number and closes the socket without ever
// listening, so a connection there should be refused. Gives 0 if no port could be bound.
int closedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

}  // namespace letters_test
