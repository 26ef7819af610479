#pragma once
// The XML reader on expat: element and attribute names with their namespace ("uri|local"),
// no document type (a DOCTYPE stops the parse, so no entity is ever declared or fetched),
// a cap on the input and on the nesting.
#include <cstddef>

#include "platform/network.h"

namespace platform {

struct XmlLimits {
    std::size_t maxInputBytes = 64 * 1024;
    int maxDepth = 64;
};

class ExpatXmlReader : public XmlReader {
public:
    explicit ExpatXmlReader(XmlLimits limits = {}) : limits_(limits) {}
    std::unique_ptr<XmlElement> parse(const std::string& text) override;

private:
    XmlLimits limits_;
};

}  // namespace platform
