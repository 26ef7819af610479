/*
 * Works out where the version file lies, which of its elements applies to a platform and theme,
 * and whether the installed version is behind. An unknown platform or theme gives an empty element
 * name, so published returns empty versions and isBehind answers false.
 */
#include "versionFile.h"

namespace versionFile {

std::string address(const std::string& server, const std::string& theme) {
    std::string base = server;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/solution/application/lullora_" + theme + "/bin/AppVersion.xml";
}

std::string elementFor(const std::string& programOs, const std::string& theme) {
    if (theme != "rerede" && theme != "ori") return "";
    if (programOs == "android") return "versionNumber_and_" + theme;
    if (programOs == "iPhone" || programOs == "iPad") return "versionNumber_ios_" + theme;
    return "";
}

std::string trimmed(const std::string& s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    std::size_t a = 0, b = s.size();
    while (a < b && space(s[a])) ++a;
    while (b > a && space(s[b - 1])) --b;
    return s.substr(a, b - a);
}

Published published(const platform::XmlElement& root, const std::string& programOs, const std::string& theme) {
    Published p;
    const std::string name = elementFor(programOs, theme);
    if (name.empty()) return p;
    // The element is looked up in the root's own namespace, so a namespaced document matches too.
    const platform::XmlElement* e = root.child(platform::xmlQualified(platform::xmlNamespaceOf(root.name), name));
    if (!e) return p;
    const std::string text = trimmed(e->text);
    const auto cut = text.find('_');
    // Text "1.2_1.0_x" gives first "1.2" and second "1.0", dropping the rest. Without an
    // underscore the whole text becomes first and second stays empty.
    p.first = trimmed(text.substr(0, cut));
    if (cut != std::string::npos) {
        const auto next = text.find('_', cut + 1);
        p.second = trimmed(text.substr(cut + 1, next == std::string::npos ? std::string::npos : next - cut - 1));
    }
    return p;
}

std::string installed(const platform::XmlElement& descriptor) {
    const platform::XmlElement* e =
        descriptor.child(platform::xmlQualified(platform::xmlNamespaceOf(descriptor.name), "versionNumber"));
    return e ? trimmed(e->text) : "";
}

bool isBehind(const std::string& installed, const Published& p) {
    if (installed.empty() || p.first.empty()) return false;
    if (!(installed < p.first)) return false;
    // Behind means sorting before both versions: installed "1.1" against "1.2" and "1.0" is not
    // behind. An empty second leaves the decision to the first.
    return p.second.empty() || installed < p.second;
}

}  // namespace versionFile
