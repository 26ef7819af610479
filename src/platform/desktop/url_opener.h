#pragma once
// Opens an address with the desktop's opener (xdg-open), without a shell.
#include "platform/network.h"

namespace platform::desktop {

class DesktopUrlOpener : public UrlOpener {
public:
    // Only http(s) addresses are handed on; anything else is refused with a diagnostic.
    void open(const std::string& url) override;
};

}  // namespace platform::desktop
