/*
 * Builds a tree of elements from XML text as expat reports tags and character data. The parser's
 * callbacks share one Build record, whose stack of open elements shows where the next child or
 * piece of text belongs. Breaking a rule marks the record as refused and stops the parser, and
 * parse() then returns null instead of a partial tree.
 */
#include "platform/common/expat_xml.h"

#include <expat.h>

#include <vector>

namespace platform {

namespace {

constexpr char kSeparator = '|';

struct Build {
    XML_Parser parser = nullptr;
    int maxDepth = 0;
    bool refused = false;
    std::unique_ptr<XmlElement> root;
    // Path from the root to the current element. These are borrowed pointers; the root or the
    // parent owns each element.
    std::vector<XmlElement*> open;
};

void refuse(Build& b) {
    b.refused = true;
    // XML_FALSE makes the stop final. Expat may still deliver some callbacks afterwards, which is
    // why the handlers test the refused flag.
    XML_StopParser(b.parser, XML_FALSE);
}

void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** attrs) {
    auto& b = *static_cast<Build*>(user);
    if (b.refused) return;
    // With a depth limit of 64, the 65th nested element is refused.
    if (static_cast<int>(b.open.size()) >= b.maxDepth || (b.open.empty() && b.root)) return refuse(b);
    auto e = std::make_unique<XmlElement>();
    e->name = name;
    // Expat passes names and values alternately, ending with a null pointer.
    for (int i = 0; attrs[i] && attrs[i + 1]; i += 2) e->attributes[attrs[i]] = attrs[i + 1];
    XmlElement* raw = e.get();
    if (b.open.empty()) b.root = std::move(e);
    else b.open.back()->children.push_back(std::move(e));
    b.open.push_back(raw);
}

void XMLCALL onEnd(void* user, const XML_Char*) {
    auto& b = *static_cast<Build*>(user);
    if (!b.refused && !b.open.empty()) b.open.pop_back();
}

void XMLCALL onText(void* user, const XML_Char* s, int len) {
    auto& b = *static_cast<Build*>(user);
    // Expat may split one run of text over several calls, hence the append. Text around a child is
    // joined: a<b/>c leaves "ac" in the parent.
    if (!b.refused && !b.open.empty()) b.open.back()->text.append(s, static_cast<std::size_t>(len));
}

// Any document type declaration ends the parse: no entity is declared, expanded or fetched.
void XMLCALL onDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    refuse(*static_cast<Build*>(user));
}

void XMLCALL onEntityDecl(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                          const XML_Char*, const XML_Char*, const XML_Char*) {
    refuse(*static_cast<Build*>(user));
}

int XMLCALL onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    return XML_STATUS_ERROR;
}

}  // namespace

std::unique_ptr<XmlElement> ExpatXmlReader::parse(const std::string& text) {
    if (text.size() > limits_.maxInputBytes) return nullptr;
    XML_Parser p = XML_ParserCreateNS(nullptr, kSeparator);
    if (!p) return nullptr;
    Build b;
    b.parser = p;
    b.maxDepth = limits_.maxDepth;
    XML_SetUserData(p, &b);
    XML_SetElementHandler(p, onStart, onEnd);
    XML_SetCharacterDataHandler(p, onText);
    XML_SetStartDoctypeDeclHandler(p, onDoctype);
    XML_SetEntityDeclHandler(p, onEntityDecl);
    XML_SetExternalEntityRefHandler(p, onExternalEntity);
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
    // XML_TRUE marks this as the final piece, so a document that breaks off is an error.
    const XML_Status s = XML_Parse(p, text.data(), static_cast<int>(text.size()), XML_TRUE);
    XML_ParserFree(p);
    if (s != XML_STATUS_OK || b.refused || !b.root || !b.open.empty()) return nullptr;
    return std::move(b.root);
}

}  // namespace platform
