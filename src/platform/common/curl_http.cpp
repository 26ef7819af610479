/*
 * Fetches https addresses with libcurl on worker threads and hands the answers to the main loop.
 * get counts the request as pending and starts a thread that runs the blocking fetch, then posts
 * the result to the main queue, where the callback runs and the count drops. The alive flag and
 * the counter are shared with the queued answers, so these can outlive the client. cancel_ stops
 * running transfers, and the destructor joins their threads before the members they use are gone.
 */
#include "platform/common/curl_http.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/main_queue.h"

namespace platform {

namespace {

// State of one transfer, kept on fetch's stack and reached by both curl callbacks through their
// user pointer.
struct Transfer {
    std::string body;
    std::size_t cap = 0;
    bool overCap = false;
    const std::atomic<bool>* cancel = nullptr;
};

// Counted here: a chunked body announces no length that could be refused up front.
std::size_t onBody(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t len = size * n;
    // The body never exceeds the cap, so the subtraction cannot wrap, as a sum of the lengths
    // might. With a cap of 65536 and 65000 bytes held, a block of 600 is refused because only 536
    // fit.
    if (len > t->cap - t->body.size()) {
        t->overCap = true;
        return 0;  // ends the transfer with a write error
    }
    t->body.append(data, len);
    return len;
}

// A nonzero return makes curl abort. curl also calls this while no data arrives, so a stalled
// transfer still notices the cancel flag.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->cancel->load() ? 1 : 0;
}

// Global initialisation is shared by the whole process, so it runs once however many clients are
// built.
void initOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// CURL_CA_BUNDLE wins over SSL_CERT_FILE, and a variable set to nothing counts as unset.
std::string HttpLimits::caFileFromEnvironment() {
    for (const char* name : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return "";
}

bool isHttpsAddress(const std::string& url) {
    static const std::string scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    const char c = url[scheme.size()];
    return c != '/' && c != '?' && c != '#';
}

CurlHttp::CurlHttp(HttpLimits limits) : limits_(std::move(limits)) { initOnce(); }

CurlHttp::~CurlHttp() {
    // Both flags are set before the lock is taken. get checks cancel_ under the same lock, so no
    // thread can be added once the list has been swapped out.
    alive_->store(false);
    cancel_.store(true);
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_);
        workers.swap(workers_);
    }
    for (auto& w : workers)
        if (w.joinable()) w.join();
}

HttpResult CurlHttp::fetch(const std::string& url, const HttpLimits& limits, const std::atomic<bool>& cancel) {
    HttpResult r;
    if (!isHttpsAddress(url)) {
        r.error = "not an https address";
        return r;
    }
    CURL* c = curl_easy_init();
    if (!c) {
        r.error = "no transfer handle";
        return r;
    }
    Transfer t;
    t.cap = limits.maxBodyBytes;
    t.cancel = &cancel;
    // curl writes into this buffer during the transfer, so it has to live as long as the handle.
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are limited separately, so an https address cannot lead on to plain http.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(limits.maxRedirects));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!limits.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, limits.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    // This refuses a body whose announced length is already over the cap; onBody catches the rest.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // worker threads: no alarm signals
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    // Without this curl never calls the progress function, and cancelling would have no effect.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

    const CURLcode code = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(c);

    // The status is kept for failures too, for example when the body breaks off after the headers.
    r.status = static_cast<int>(status);
    if (code != CURLE_OK) {
        r.error = t.overCap ? "body over " + std::to_string(limits.maxBodyBytes) + " bytes"
                            : std::string(curl_easy_strerror(code)) + (errbuf[0] ? std::string(": ") + errbuf : "");
        return r;
    }
    // curl counts a completed 404 as success, so statuses outside 200 to 299 are turned into
    // errors here.
    if (status < 200 || status > 299) {
        r.error = "status " + std::to_string(status);
        return r;
    }
    r.ok = true;
    r.body = std::move(t.body);
    return r;
}

void CurlHttp::setLimits(const HttpLimits& l) {
    std::lock_guard<std::mutex> lock(m_);
    limits_ = l;
}

void CurlHttp::get(const std::string& url, std::function<void(HttpResult)> done) {
    pending_->fetch_add(1);
    // Copies of the shared pointers, not this, go into the answer, because it may run after the
    // client is destroyed.
    auto alive = alive_;
    auto pending = pending_;
    auto deliver = [alive, pending, done = std::move(done)](HttpResult r) mutable {
        // Runs on the main loop; a client that has gone delivers nothing.
        if (alive->load() && done) done(std::move(r));
        pending->fetch_sub(1);
    };
    std::lock_guard<std::mutex> lock(m_);
    if (cancel_.load()) return;
    // The limits are copied under the lock, so a later setLimits leaves this request alone.
    // Capturing this is sound because the destructor waits for the thread.
    workers_.emplace_back([this, url, limits = limits_, deliver = std::move(deliver)]() mutable {
        HttpResult r = fetch(url, limits, cancel_);
        if (cancel_.load()) return;  // the app is ending
        if (!r.ok) std::fprintf(stderr, "lullora: request for %s failed: %s\n", url.c_str(), r.error.c_str());
        mainQueue().post([deliver = std::move(deliver), r = std::move(r)]() mutable { deliver(std::move(r)); });
    });
}

}  // namespace platform
