// The update check: once per start the version file is fetched, and the update letter
// opens when the installed version is behind the published ones.
#include <fstream>
#include <iterator>
#include <memory>

#include "SolutionMain.h"
#include "platform/network.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/control/stageContentControl.h"
#include "versionFile.h"

namespace {

// The installed version from the package descriptor; "" when it cannot be read.
std::string installedVersion() {
    auto* pkg = platform::package();
    auto* xml = platform::xmlReader();
    if (!pkg || !xml) return "";
    std::ifstream in(pkg->path(versionFile::kDescriptorFile), std::ios::binary);
    if (!in) return "";
    std::string text;
    constexpr std::size_t kCap = 64 * 1024;
    text.resize(kCap + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kCap) return "";
    auto root = xml->parse(text);
    return root ? versionFile::installed(*root) : "";
}

}  // namespace

void SolutionMain::FupdateRequest() {
    auto* http = platform::http();
    if (updateUrl.empty() || !http || !stageContentObj) return;
    // The answer belongs to this start only: a later start (or none) ignores it.
    std::weak_ptr<scene::Element> owner = stageContentObj->weak_from_this();
    http->get(versionFile::address(updateUrl, themeName), [owner](platform::HttpResult r) {
        auto alive = owner.lock();
        if (!alive || alive.get() != static_cast<scene::Element*>(stageContentObj)) return;
        if (r.ok) FversionCheck(r.body);
    });
}

void SolutionMain::FversionCheck(const std::string& body) {
    auto* xml = platform::xmlReader();
    auto root = xml ? xml->parse(body) : nullptr;
    if (!root) return;
    const versionFile::Published p = versionFile::published(*root, programOs, themeName);
    version1 = p.first;
    version2 = p.second;
    version = installedVersion();
    if (!versionFile::isBehind(version, p)) return;
    auto* control = stageContentObj;
    auto* holder = control ? control->mainContentObj.get() : nullptr;
    if (holder && holder->mainTotalEventObj) holder->mainTotalEventObj->Fupdate();
}
