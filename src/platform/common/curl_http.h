#pragma once
// HTTP GET over libcurl: https only (redirects included), the peer's certificate and host
// name checked, time limits, a cap on the body. Each request runs on a worker thread; its
// answer is posted to the main loop and never delivered inside `get`.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/network.h"

namespace platform {

struct HttpLimits {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 20000;
    // A transfer slower than this many bytes a second for `lowSpeedSeconds` is given up.
    long lowSpeedBytesPerSecond = 16;
    long lowSpeedSeconds = 8;
    std::size_t maxBodyBytes = 64 * 1024;
    int maxRedirects = 3;
    // The bundle of certificate authorities to trust: the file CURL_CA_BUNDLE or else
    // SSL_CERT_FILE names, when set (in place of the system's bundle, as curl and OpenSSL
    // read them); "" = the system's.
    std::string caFile = caFileFromEnvironment();

    static std::string caFileFromEnvironment();
};

class CurlHttp : public Http {
public:
    explicit CurlHttp(HttpLimits limits = {});
    // Stops the requests still running (they deliver nothing) and waits for their threads.
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    void get(const std::string& url, std::function<void(HttpResult)> done) override;
    // Requests whose answer has not been delivered on the main loop yet.
    int pending() const { return pending_->load(); }
    const HttpLimits& limits() const { return limits_; }
    // For the requests sent from now on.
    void setLimits(const HttpLimits& l);

    // The blocking transfer itself, on the calling thread; `cancel` stops it early.
    static HttpResult fetch(const std::string& url, const HttpLimits& limits, const std::atomic<bool>& cancel);

private:
    HttpLimits limits_;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<int>> pending_ = std::make_shared<std::atomic<int>>(0);
    std::atomic<bool> cancel_{false};
    std::mutex m_;
    std::vector<std::thread> workers_;
};

// True for an address this client fetches at all: "https://" and a host.
bool isHttpsAddress(const std::string& url);

}  // namespace platform
