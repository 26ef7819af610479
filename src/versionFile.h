#pragma once
// The version file the maker's server publishes and the app's own package descriptor:
// what they say, and whether the installed version is behind what is published.
#include <string>

#include "platform/network.h"

namespace versionFile {

// The address of the version file on `server` ("https://host[:port][/prefix]").
std::string address(const std::string& server, const std::string& theme);

// The element of the version file read by a platform class and theme; "" when none is.
std::string elementFor(const std::string& programOs, const std::string& theme);

// ASCII white space (space, tab, line breaks, form feed, vertical tab) cut from both ends.
std::string trimmed(const std::string& s);

struct Published {
    std::string first, second;  // "" = unset
};
// The two versions published for the platform class and theme, read in the root's namespace.
Published published(const platform::XmlElement& root, const std::string& programOs, const std::string& theme);

// `versionNumber` of a package descriptor, in its root's namespace; "" when it has none.
std::string installed(const platform::XmlElement& descriptor);

// The installed version is known and below the first published one, and below the second
// when that is set; compared as text.
bool isBehind(const std::string& installed, const Published& p);

// The package descriptor's name in the app package.
inline const char* const kDescriptorFile = "package.xml";

}  // namespace versionFile
