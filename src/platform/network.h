#pragma once
// The small outside world of the app: an HTTP GET of a small text file, an XML reader
// with namespaces, opening an external address, and the package's own files.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct HttpResult {
    bool ok = false;
    int status = 0;
    std::string body;
    std::string error;
};

class Http {
public:
    virtual ~Http() = default;
    // `done` runs on the main loop. Only https addresses are fetched.
    virtual void get(const std::string& url, std::function<void(HttpResult)> done) = 0;
};

// A parsed XML element with namespace-qualified names ("uri|local", or "local").
struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;
    std::vector<std::unique_ptr<XmlElement>> children;
    const XmlElement* child(const std::string& qualifiedName) const;
};
// The namespace of a qualified name ("uri|local" -> "uri"; "" when it has none), and the
// qualified name of `local` in namespace `uri`.
std::string xmlNamespaceOf(const std::string& qualifiedName);
std::string xmlQualified(const std::string& uri, const std::string& local);

class XmlReader {
public:
    virtual ~XmlReader() = default;
    // nullptr on malformed input, any DOCTYPE, or input beyond the size cap.
    virtual std::unique_ptr<XmlElement> parse(const std::string& text) = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const std::string& url) = 0;
};

class Package {
public:
    virtual ~Package() = default;
    // Names of the files in a directory of the app package, in no particular order.
    virtual std::vector<std::string> list(const std::string& dir) const = 0;
    virtual std::string path(const std::string& relative) const = 0;
};

Http* http();
void setHttp(Http* h);
XmlReader* xmlReader();
void setXmlReader(XmlReader* x);
UrlOpener* urlOpener();
void setUrlOpener(UrlOpener* u);
Package* package();
void setPackage(Package* p);

}  // namespace platform
