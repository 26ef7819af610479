// The update check against a real local HTTPS server with a CA of the test's own: the
// version cases, and a table of hostile servers and files, each of which ends within its
// time limit without a letter while the main loop keeps its pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "SolutionMain.h"
#include "platform/common/curl_http.h"
#include "platform/main_queue.h"
#include "app_run.h"
#include "quorvel/container/content/letterPop.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "tls_server.h"
#include "versionFile.h"

namespace {

using namespace letters_test;
using Clock = std::chrono::steady_clock;

// The app adds this path to the server address it is given. The tests compare it with the whole
// list of paths the server saw, so a second request would fail them as surely as a wrong path.
const std::string kPath = "/solution/application/lullora_rerede/bin/AppVersion.xml";

// Both `element` and `text` go in unescaped. That lets a case pass line breaks and spaces around a
// version, but a "<" or "&" in them would change the markup itself.
std::string versionXml(const std::string& element, const std::string& text,
                        const std::string& ns = "https://lullora.app/ns/version/1") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<AppVersion xmlns=\"" + ns + "\">\n  <" + element + ">" + text +
           "</" + element + ">\n  <description>Quieter nights</description>\n  <state>1</state>\n</AppVersion>\n";
}

// Sets only what nearly every test varies. TLS stays on, and the drip interval and chunked size
// keep their defaults; callers change `tls`, `location` or `dripMs` on the returned options before
// they build the server.
TestServer::Options serving(TestServer::Mode mode, const std::string& cert, const std::string& key,
                            const std::string& body) {
    TestServer::Options o;
    o.mode = mode;
    o.cert = cert;
    o.key = key;
    o.body = body;
    return o;
}

// Short limits, so a hostile server costs seconds; the app's own are longer.
platform::HttpLimits testLimits(const std::string& ca) {
    platform::HttpLimits l;
    // The TLS handshake counts as part of connecting, so this limit also ends a connection that
    // was accepted but never answered. That is why the Silent row expects to be over by 1500 ms.
    l.connectTimeoutMs = 1500;
    l.totalTimeoutMs = 4000;
    // One byte every 2000 ms is far below 16 bytes a second, so the slow-drip row ends after about
    // 2 s instead of the full 4 s. A 5 ms drip gives at most 200 bytes a second and is left to
    // finish.
    l.lowSpeedBytesPerSecond = 16;
    l.lowSpeedSeconds = 2;
    l.caFile = ca;
    return l;
}

// Shared base of the update tests. The certificates are made once per test suite, because running
// the openssl tool for each test would be slow, while every test gets an app and figures of its
// own. The parameterised fixtures below inherit the suite set-up, so each of those suites makes
// and removes its own set.
struct UpdateCheck : ::testing::Test {
    static std::unique_ptr<TempDir> dir;
    static std::unique_ptr<TestCerts> certs;
    static void SetUpTestSuite() {
        dir = std::make_unique<TempDir>();
        // The certificate files live inside `dir`, so the directory has to exist first; the
        // tear-down releases the two in the opposite order.
        certs = std::make_unique<TestCerts>(dir->path());
    }
    static void TearDownTestSuite() {
        certs.reset();
        dir.reset();
    }

    AppRun app;
    // Filled in by runCheck. The tick figures stay 0 when the answer was already handled during
    // the start, since no tick was timed then.
    double answeredAfterMs = 0;
    double slowestTickMs = 0, medianTickMs = 0, afterTickMs = 0;
    std::size_t ticksDuring = 0;

    // Starts the app against `url` and runs its main loop (with real time passing) until
    // the answer has been handled or `limitMs` has gone by.
    void runCheck(const std::string& url, const std::string& installed, const std::string& os, double limitMs) {
        // A failed ASSERT here leaves only runCheck; the calling test goes on to its own
        // expectations.
        ASSERT_TRUE(certs->ok) << "the openssl tool made no certificates";
        package = std::make_unique<Package>(installed);
        StartOptions o;
        o.os = os;
        o.updateUrl = url;
        // A plain pointer. The fixture owns the package, so it is still there when a test goes on
        // ticking after runCheck has returned.
        o.package = package.get();
        // Timed from before the start: the request leaves during it, and a quick answer is
        // often handled before the start is over.
        const auto t0 = Clock::now();
        // The limits are set in the start's callback because the request leaves during the start;
        // set afterwards they would come too late for it. `trusted(h)` is evaluated before
        // setLimits replaces the host's limits, so it can still read the CA file the host chose.
        app.start(o, [&](platform::headless::Host& h) { h.http().setLimits(testLimits(trusted(h))); });
        std::vector<double> ticks;
        // Ends on whichever comes first, so a request that hangs makes the caller's `pending()`
        // check fail instead of hanging the test run.
        while (app.host().http().pending() > 0 &&
               std::chrono::duration<double, std::milli>(Clock::now() - t0).count() < limitMs) {
            const auto a = Clock::now();
            app.ticks(1);
            // The tick is timed without the sleep below. The sleep gives the transfer real time to
            // move on, and counting it would hide how long the loop itself was held up.
            ticks.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        answeredAfterMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        ticksDuring = ticks.size();
        // With no samples, max_element would return the end iterator and `median` would read past
        // an empty vector.
        if (!ticks.empty()) {
            slowestTickMs = *std::max_element(ticks.begin(), ticks.end());
            medianTickMs = median(ticks);
        }
        // The same loop with no request out, for comparison.
        std::vector<double> after;
        for (int i = 0; i < 30; ++i) {
            const auto a = Clock::now();
            app.ticks(1);
            after.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        afterTickMs = median(after);
    }
    // Takes a copy because nth_element reorders its range, and needs at least one value. For an
    // even count it gives the upper of the two middle values: with 30 samples, index 15, the 16th
    // smallest.
    static double median(std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }
    bool letterShown() { return app.shown("update_pop_mc"); }
    std::unique_ptr<Package> package;
    // The CA file the client trusts in runCheck: the test's CA, or what the host chose itself.
    bool hostsOwnCa = false;
    // Called while the app starts, so `hostsOwnCa` has to be set before runCheck.
    std::string trusted(platform::headless::Host& h) { return hostsOwnCa ? h.http().limits().caFile : certs->ca; }
};
std::unique_ptr<TempDir> UpdateCheck::dir;
std::unique_ptr<TestCerts> UpdateCheck::certs;

std::string https(int port) { return "https://127.0.0.1:" + std::to_string(port); }

// --- the published versions against the installed one

struct VersionCase {
    const char* name;
    const char* os;
    const char* installed;  // the version, or the whole descriptor when it starts with "<"
    const char* element;
    const char* published;
    bool letter;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from UpdateCheck.
class UpdateVersions : public UpdateCheck, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(UpdateVersions, TheLetterOpensOnlyWhenTheInstalledVersionIsBehind) {
    const VersionCase& c = GetParam();
    TestServer server(serving(TestServer::Mode::Serve, certs->goodCert, certs->goodKey, versionXml(c.element, c.published)));
    runCheck(https(server.port()), c.installed, c.os, 8000);
    EXPECT_EQ(app.host().http().pending(), 0) << "answered";
    // Holds for the desktop row too: the file is fetched there as well, and the letter stays away
    // because of what is read from it, not because nothing was asked.
    EXPECT_EQ(server.paths(), std::vector<std::string>{kPath});
    EXPECT_EQ(letterShown(), c.letter);
    // Both rows that give a whole descriptor expect an empty version, one because the element is
    // blank and one because the XML breaks off. The other rows expect the given text without its
    // outer white space, so "1.0.4\n" becomes "1.0.4".
    EXPECT_EQ(SolutionMain::version, c.installed[0] == '<' ? "" : versionFile::trimmed(c.installed));
    if (!c.letter) return;
    // The letter from the check is the whole letter: it opens, is filled in and leads on.
    app.ticks(50);
    app.tap("update_pop_mc/letter_mc/letter_mc_/letter_mc__/letter_mc___/yes_btn");
    EXPECT_FALSE(letterShown());
    EXPECT_EQ(app.host().urls().opened.size(), 1u);
}

// Versions are compared as text, not as numbers: "1.0.9" against "1.0.10" differs first at '9' and
// '1', so 1.0.9 counts as the higher and no letter opens. Being below only the second published
// version is not enough, as 1.0.4 against "1.0.3_1.0.5" shows. PrettyPrintedBelow needs the
// published text trimmed, since a leading line break sorts before '1' and would make the installed
// version look newer. An empty version on either side opens nothing, although empty text sorts
// below everything.
const VersionCase kVersionCases[] = {
    {"EqualToTheFirst", "Android 14", "1.0.4", "versionNumber_and_rerede", "1.0.4_1.0.5", false},
    {"BelowBoth", "Android 14", "1.0.3", "versionNumber_and_rerede", "1.0.4_1.0.5", true},
    {"AboveAsText", "Android 14", "1.0.9", "versionNumber_and_rerede", "1.0.10_1.0.10", false},
    {"NotBelowTheFirst", "Android 14", "1.0.4", "versionNumber_and_rerede", "1.0.3_1.0.5", false},
    {"IPhoneBelowBoth", "iPhone OS 17.2", "1.0.3", "versionNumber_ios_rerede", "1.0.4_1.0.5", true},
    {"OtherThemesElementOnly", "Android 14", "1.0.3", "versionNumber_and_ori", "1.0.4_1.0.5", false},
    // Nothing is published for a desktop: no letter (both comparisons were false).
    {"DesktopReadsNothing", "Linux", "1.0.3", "versionNumber_and_rerede", "1.0.4_1.0.5", false},
    {"PrettyPrintedEqual", "Android 14", "1.0.5", "versionNumber_and_rerede", "\n    1.0.5 _ 1.0.6\n  ", false},
    {"PrettyPrintedBelow", "Android 14", "1.0.4\n", "versionNumber_and_rerede", "\n    1.0.5_1.0.6\n  ", true},
    {"OnlyOneVersion", "Android 14", "1.0.3", "versionNumber_and_rerede", "1.0.4", true},
    {"EmptyElement", "Android 14", "1.0.3", "versionNumber_and_rerede", "", false},
    {"EmptyInstalledVersion", "Android 14", "<application><versionNumber> </versionNumber></application>",
     "versionNumber_and_rerede", "1.0.4_1.0.5", false},
    {"UnreadableDescriptor", "Android 14", "<application><versionNumber>1.0.3", "versionNumber_and_rerede",
     "1.0.4_1.0.5", false},
};
// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Https, UpdateVersions, ::testing::ValuesIn(kVersionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Leaves `package` unset, so the version comes from the build's own descriptor. This is why the
// test has its own loop: runCheck would put a made-up package in its place. The published 9.9.9 is
// there to sort above the project's version.
TEST_F(UpdateCheck, TheBuildsOwnDescriptorGivesTheProjectVersion) {
    TestServer server(serving(TestServer::Mode::Serve, certs->goodCert, certs->goodKey,
                       versionXml("versionNumber_and_rerede", "9.9.9_9.9.9")));
    ASSERT_TRUE(certs->ok);
    StartOptions o;
    o.os = "Android 14";
    o.updateUrl = https(server.port()) + "/";
    app.start(o, [&](platform::headless::Host& h) { h.http().setLimits(testLimits(certs->ca)); });
    // 2000 rounds of at least 2 ms make 4 s or more, as long as the client's total time limit in
    // these tests.
    for (int i = 0; i < 2000 && app.host().http().pending() > 0; ++i) {
        app.ticks(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(SolutionMain::version, LULLORA_PROJECT_VERSION);
    EXPECT_EQ(server.paths(), std::vector<std::string>{kPath}) << "one trailing slash of the setting is dropped";
    EXPECT_TRUE(app.shown("update_pop_mc"));
}

TEST(HttpsAddress, OnlyHttpsWithAHostIsFetched) {
    struct Case { const char* url; bool fetched; };
    const Case cases[] = {
        {"https://h", true},   {"HTTPS://h", true},   {"https://h/x?q#f", true},
        {"https://", false},   {"https:///x", false}, {"https://?q", false}, {"https://#f", false},
        {"http://h", false},   {"ftp://h", false},    {"", false},           {"https:/h", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::isHttpsAddress(c.url), c.fetched) << c.url;
}

// The app is not told this server's address, so `pending()` is what shows that no request went out
// to any address.
TEST_F(UpdateCheck, NoServerSetSendsNoRequest) {
    TestServer server(serving(TestServer::Mode::Serve, certs->goodCert, certs->goodKey,
                       versionXml("versionNumber_and_rerede", "9.9.9_9.9.9")));
    StartOptions o;
    o.os = "Android 14";
    app.start(o);
    app.ticks(30);
    EXPECT_EQ(app.host().http().pending(), 0);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_FALSE(app.shown("update_pop_mc"));
}

// --- the trusted bundle named by the environment, as the app's own client reads it

struct CaEnvCase {
    const char* name;
    const char* curlCaBundle;  // "CA": the test's CA; "OTHER": a bundle without it; "": empty; nullptr: unset
    const char* sslCertFile;
    bool letter;
};

class UpdateCaEnvironment : public UpdateCheck, public ::testing::WithParamInterface<CaEnvCase> {
protected:
    // Environment variables belong to the whole process, so the values found here are put back for
    // later tests. A variable that was not set is not recorded.
    void SetUp() override {
        for (const char* name : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"})
            if (const char* v = std::getenv(name)) saved.emplace_back(name, v);
    }
    void TearDown() override {
        // Both are cleared before the saved values return; otherwise a variable that was unset
        // before the test would keep the test's value.
        unsetenv("CURL_CA_BUNDLE");
        unsetenv("SSL_CERT_FILE");
        for (auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_P(UpdateCaEnvironment, TheClientTrustsTheBundleItNames) {
    const CaEnvCase& c = GetParam();
    ASSERT_TRUE(certs->ok);
    // nullptr removes the variable, while "" sets it to an empty value; the cases tell the two
    // apart. "OTHER" names the self-signed certificate, a readable file that does not contain the
    // test's CA.
    auto set = [&](const char* name, const char* which) {
        if (!which) return (void)unsetenv(name);
        const std::string w = which;
        setenv(name, w == "CA" ? certs->ca.c_str() : w == "OTHER" ? certs->selfCert.c_str() : "", 1);
    };
    set("CURL_CA_BUNDLE", c.curlCaBundle);
    set("SSL_CERT_FILE", c.sslCertFile);
    TestServer server(serving(TestServer::Mode::Serve, certs->goodCert, certs->goodKey, versionXml("versionNumber_and_rerede", "1.0.9_1.0.9")));
    hostsOwnCa = true;
    runCheck(https(server.port()), "1.0.3", "Android 14", 8000);
    EXPECT_EQ(app.host().http().pending(), 0);
    // Expected in the refused rows too: the client did reach the server, gave up on its
    // certificate, and did not try again with another bundle.
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(letterShown(), c.letter);
    EXPECT_EQ(SolutionMain::version1 != "", c.letter) << "the file was read only over a trusted connection";
}

// CURL_CA_BUNDLE wins outright: in the third row it names a bundle without the CA, and the client
// does not fall back to SSL_CERT_FILE, which would have worked. Only an empty value lets the
// second variable count.
const CaEnvCase kCaEnvCases[] = {
    {"SslCertFile", nullptr, "CA", true},
    {"CurlCaBundle", "CA", nullptr, true},
    {"CurlCaBundleBeforeSslCertFile", "OTHER", "CA", false},
    {"EmptyCurlCaBundleIsUnset", "", "CA", true},
    // The system's bundle does not hold the test's CA.
    {"NeitherSet", nullptr, nullptr, false},
};
INSTANTIATE_TEST_SUITE_P(Https, UpdateCaEnvironment, ::testing::ValuesIn(kCaEnvCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- hostile servers and files: each would open the letter if it were believed

enum class Server { Good, Plain, SelfSigned, WrongHost, Refused };

// For Plain and Refused no TLS server is started, so `mode`, `body` and `location` have no effect
// in those rows.
struct HostileCase {
    const char* name;
    Server server;
    TestServer::Mode mode;
    std::string body;
    std::string location;  // for redirects: "PLAIN" is the plain server's address
    double limitMs;        // by when it must be over
};

// 1.0.9 is above the installed 1.0.3 that the tests use, so a missing letter is due to the server
// or the connection and not to the version.
const std::string kWouldOpen = versionXml("versionNumber_and_rerede", "1.0.9_1.0.9");

// Each level holds ten of the one before: a is 10 characters, b 100, c 1,000, d 10,000 and e
// 100,000, so the description would grow to 300,000. The version element is well formed, so
// accepting the document would open the letter.
const std::string kNestedEntities =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE AppVersion [\n <!ENTITY a \"aaaaaaaaaa\">\n"
    " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
    " <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n <!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n]>\n"
    "<AppVersion xmlns=\"https://lullora.app/ns/version/1\">\n"
    "  <versionNumber_and_rerede>1.0.9_1.0.9</versionNumber_and_rerede>\n  <description>&e;&e;&e;</description>\n"
    "</AppVersion>\n";
// The entity points at a local file and is used only in the description. The version element is
// again a valid one, so the letter stays shut only if the document as a whole is turned down.
const std::string kExternalEntity =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE AppVersion [ <!ENTITY x SYSTEM \"file:///etc/passwd\"> ]>\n"
    "<AppVersion xmlns=\"https://lullora.app/ns/version/1\">\n"
    "  <versionNumber_and_rerede>1.0.9_1.0.9</versionNumber_and_rerede>\n  <description>&x;</description>\n"
    "</AppVersion>\n";
// The root is in the right namespace and the child has the right local name, but its prefix is
// bound to another namespace. A lookup by local name alone would find it.
const std::string kWrongNamespace =
    "<?xml version=\"1.0\"?>\n<AppVersion xmlns=\"https://lullora.app/ns/version/1\" xmlns:o=\"urn:other\">\n"
    "  <o:versionNumber_and_rerede>1.0.9_1.0.9</o:versionNumber_and_rerede>\n</AppVersion>\n";

class UpdateHostile : public UpdateCheck, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(UpdateHostile, EndsInTimeWithoutALetterAndTheLoopKeepsItsPace) {
    const HostileCase& c = GetParam();
    ASSERT_TRUE(certs->ok);
    // A plain server: any connection to it means a plain-text request left.
    TestServer::Options po = serving(TestServer::Mode::Serve, "", "", kWouldOpen);
    po.tls = false;
    // Runs in every row, with a body that would open the letter. It is both the target of the
    // "PLAIN" redirect and the witness for plain-text requests; for PlainHttp it is the configured
    // address itself, so the app has to turn the address down before connecting.
    TestServer plain(po);
    const std::string plainUrl = "http://127.0.0.1:" + std::to_string(plain.port()) + kPath;
    TestServer::Options so = serving(c.mode, certs->goodCert, certs->goodKey, c.body);
    if (c.server == Server::SelfSigned) so.cert = certs->selfCert, so.key = certs->selfKey;
    if (c.server == Server::WrongHost) so.cert = certs->wrongCert, so.key = certs->wrongKey;
    so.location = c.location == "PLAIN" ? plainUrl : c.location;
    // Declared outside the switch so that the server lives through runCheck; only the default
    // branch creates one.
    std::unique_ptr<TestServer> server;
    std::string url;
    switch (c.server) {
        case Server::Plain: url = "http://127.0.0.1:" + std::to_string(plain.port()); break;
        case Server::Refused: url = https(closedPort()); break;
        default:
            server = std::make_unique<TestServer>(so);
            url = https(server->port());
    }
    // Waits 6 s past the row's limit, so a late ending is still measured and reported. The check
    // below allows 1 s over the limit: the Silent row has to be over within 2500 ms but is watched
    // for up to 7500.
    runCheck(url, "1.0.3", "Android 14", c.limitMs + 6000);
    std::printf("[ figures  ] %s: over after %.0f ms (limit %.0f); %zu ticks meanwhile, median %.2f ms, slowest %.2f ms;"
                " median with nothing out %.2f ms\n",
                c.name, answeredAfterMs, c.limitMs, ticksDuring, medianTickMs, slowestTickMs, afterTickMs);
    EXPECT_EQ(app.host().http().pending(), 0) << "still running after " << answeredAfterMs << " ms";
    EXPECT_LT(answeredAfterMs, c.limitMs + 1000);
    EXPECT_FALSE(letterShown());
    // Stricter than the letter check: no version from the answer may be stored, even if no letter
    // follows.
    EXPECT_EQ(SolutionMain::version1, "");
    EXPECT_EQ(plain.connections(), 0) << "nothing went out in plain text";
    // A blocked loop would stand still for the whole time-out; this one kept ticking.
    EXPECT_LT(slowestTickMs, 1000);
}

// Has to stay below the strings it copies, because statics of one file are initialised in the
// order they are written. The longer limits follow testLimits: 4000 is the total time, 2000 the
// low-speed window and 1500 the connect time. The other rows should fail at once and get 1000.
const HostileCase kHostile[] = {
    {"DoctypeWithNestedEntities", Server::Good, TestServer::Mode::Serve, kNestedEntities, "", 1000},
    {"ExternalEntity", Server::Good, TestServer::Mode::Serve, kExternalEntity, "", 1000},
    {"WrongNamespace", Server::Good, TestServer::Mode::Serve, kWrongNamespace, "", 1000},
    {"TenMegabyteChunkedBody", Server::Good, TestServer::Mode::Chunked, kWouldOpen, "", 4000},
    {"OneByteEveryTwoSeconds", Server::Good, TestServer::Mode::Drip, kWouldOpen, "", 2000},
    {"RedirectToHttp", Server::Good, TestServer::Mode::Redirect, "", "PLAIN", 1000},
    {"RedirectToAnotherScheme", Server::Good, TestServer::Mode::Redirect, "", "file:///etc/passwd", 1000},
    {"PlainHttp", Server::Plain, TestServer::Mode::Serve, "", "", 1000},
    {"SelfSignedCertificate", Server::SelfSigned, TestServer::Mode::Serve, kWouldOpen, "", 1000},
    {"WrongHostName", Server::WrongHost, TestServer::Mode::Serve, kWouldOpen, "", 1000},
    {"AcceptsAndNeverAnswers", Server::Good, TestServer::Mode::Silent, "", "", 1500},
    {"ConnectionRefused", Server::Refused, TestServer::Mode::Serve, "", "", 1000},
};
INSTANTIATE_TEST_SUITE_P(Https, UpdateHostile, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// The client on its own: the body cap is counted as the bytes come (a chunked body has no
// length), and the answer is delivered by the main loop on its thread, never inside get().
TEST_F(UpdateCheck, TheClientStopsAChunkedBodyAtItsCapAndAnswersOnTheMainLoop) {
    ASSERT_TRUE(certs->ok);
    TestServer server(serving(TestServer::Mode::Chunked, certs->goodCert, certs->goodKey, kWouldOpen));
    platform::HttpLimits limits = testLimits(certs->ca);
    // Gives the 32768 in the expected error text, and is far below the 10 MiB that the server
    // offers by default.
    limits.maxBodyBytes = 32 * 1024;
    platform::CurlHttp http(limits);
    bool done = false;
    platform::HttpResult got;
    std::thread::id where;
    // The callback writes to locals by reference, so the test keeps draining the queue until the
    // request is no longer pending.
    http.get(https(server.port()) + kPath, [&](platform::HttpResult r) {
        done = true;
        got = std::move(r);
        where = std::this_thread::get_id();
    });
    EXPECT_FALSE(done) << "never inline";
    for (int i = 0; i < 3000 && http.pending() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // There is no app here to run the main loop, so the test drains the queue itself; the
        // answer is delivered from inside this call.
        platform::mainQueue().drain();
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.error, "body over 32768 bytes");
    // A failed result carries no partial body, so a caller cannot mistake the first 32 KiB for a
    // document.
    EXPECT_TRUE(got.body.empty());
}

// The control for the redirect cases: an https redirect is followed.
TEST_F(UpdateCheck, AnHttpsRedirectIsFollowed) {
    TestServer target(serving(TestServer::Mode::Serve, certs->goodCert, certs->goodKey, kWouldOpen));
    TestServer::Options so = serving(TestServer::Mode::Redirect, certs->goodCert, certs->goodKey, "");
    so.location = https(target.port()) + "/moved/AppVersion.xml";
    TestServer redirect(so);
    runCheck(https(redirect.port()), "1.0.3", "Android 14", 8000);
    // The target sees the path from the redirect's `location`, not kPath, which shows that the
    // address was followed as given.
    EXPECT_EQ(target.paths(), std::vector<std::string>{"/moved/AppVersion.xml"});
    EXPECT_TRUE(letterShown());
}

// An answer that comes after its start has ended finds nothing to open.
TEST_F(UpdateCheck, AnAnswerForAnEndedStartIsDropped) {
    TestServer::Options so = serving(TestServer::Mode::Drip, certs->goodCert, certs->goodKey, kWouldOpen);
    so.dripMs = 5;  // the answer takes about a second
    TestServer server(so);
    package = std::make_unique<Package>("1.0.3");
    StartOptions o;
    o.os = "Android 14";
    o.updateUrl = https(server.port());
    o.package = package.get();
    app.start(o, [&](platform::headless::Host& h) { h.http().setLimits(testLimits(certs->ca)); });
    // Comes straight after the start, while the answer is still dripping in. The host goes on
    // ticking, so the request runs to its end and its answer arrives with the start already gone.
    SolutionMain::Fshutdown();
    for (int i = 0; i < 2000 && app.host().http().pending() > 0; ++i) {
        app.ticks(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(app.host().http().pending(), 0);
    EXPECT_EQ(SolutionMain::version1, "") << "the check did not run";
}

}  // namespace
