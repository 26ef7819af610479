// libFuzzer target for the version file reader: the XML reader, then what the update
// check reads from the document for every platform class and theme, and its decision.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/common/expat_xml.h"
#include "versionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::ExpatXmlReader reader;
    auto root = reader.parse(text);
    if (!root) return 0;
    const std::string installed = versionFile::installed(*root);
    for (const char* os : {"android", "iPhone", "iPad", "windows"})
        for (const char* theme : {"rerede", "ori", "spring"}) {
            versionFile::Published p = versionFile::published(*root, os, theme);
            // The pieces come trimmed and without the separator.
            if (p.first.find('_') != std::string::npos || p.second.find('_') != std::string::npos) __builtin_trap();
            if (versionFile::trimmed(p.first) != p.first || versionFile::trimmed(p.second) != p.second) __builtin_trap();
            const bool behind = versionFile::isBehind(installed, p);
            if (behind && (installed.empty() || p.first.empty())) __builtin_trap();
        }
    return 0;
}
