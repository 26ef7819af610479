// Where the app finds the backends' implementations of the interfaces.
#include "platform/ads.h"
#include "platform/network.h"
#include "platform/sound.h"

namespace platform {

namespace {
// None of these pointers is owned: a setter replaces the old one without deleting it, so the
// backend must keep its object alive while it is set. They are null until then.
SoundSystem* g_sound = nullptr;
Http* g_http = nullptr;
XmlReader* g_xml = nullptr;
UrlOpener* g_url = nullptr;
Package* g_package = nullptr;
AdExtension* g_ads = nullptr;
}  // namespace

SoundSystem* soundSystem() { return g_sound; }
void setSoundSystem(SoundSystem* s) { g_sound = s; }
Http* http() { return g_http; }
void setHttp(Http* h) { g_http = h; }
XmlReader* xmlReader() { return g_xml; }
void setXmlReader(XmlReader* x) { g_xml = x; }
UrlOpener* urlOpener() { return g_url; }
void setUrlOpener(UrlOpener* u) { g_url = u; }
Package* package() { return g_package; }
void setPackage(Package* p) { g_package = p; }
AdExtension& ads() {
    // The fallback lets this return a reference, so callers need no null check, unlike with the
    // other getters.
    static NoAds none;
    return g_ads ? *g_ads : none;
}
void setAds(AdExtension* a) { g_ads = a; }

const char* adNoticeName(AdNotice n) {
    switch (n) {
        case AdNotice::RewardReceived: return "received";
        case AdNotice::RewardClosed: return "closed";
        case AdNotice::RewardFailed: return "failed";
        case AdNotice::BannerFailed: return "banner failed";
    }
    return "";
}

// Looks at direct children only and returns the first match; the element stays owned by this one.
const XmlElement* XmlElement::child(const std::string& qualifiedName) const {
    for (auto& c : children)
        if (c->name == qualifiedName) return c.get();
    return nullptr;
}

std::string xmlNamespaceOf(const std::string& q) {
    // The last bar separates the parts, so a namespace may contain bars itself: "a|b|c" gives
    // "a|b".
    auto p = q.rfind('|');
    return p == std::string::npos ? std::string() : q.substr(0, p);
}

std::string xmlQualified(const std::string& uri, const std::string& local) {
    // Without a namespace no bar is added, which xmlNamespaceOf() reads back as none.
    return uri.empty() ? local : uri + '|' + local;
}

}  // namespace platform
