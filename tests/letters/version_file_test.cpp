// The XML reader's rules and what the update check reads from a version file, without
// a network: a table of documents and what comes out.
#include <gtest/gtest.h>

#include "platform/common/expat_xml.h"
#include "versionFile.h"

namespace {

using platform::ExpatXmlReader;

// One document covers the naming rules. A name in a namespace is joined to its address with a bar,
// as in "urn:v|a"; a child without a prefix takes the default namespace, and xmlns='' takes it
// away again, leaving plain "d". Text is joined across a comment, and entities and CDATA come out
// as plain characters.
TEST(XmlReader, NamesCarryTheirNamespaceAndTextIsCollected) {
    ExpatXmlReader r;
    auto root = r.parse("<v:a xmlns:v='urn:v' xmlns='urn:d' k='1'><b>x<!-- c -->y</b><v:c/><d xmlns=''>&amp;<![CDATA[<z>]]></d></v:a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, "urn:v|a");
    // A default namespace does not apply to attributes, so the key stays a plain "k".
    EXPECT_EQ(root->attributes.at("k"), "1");
    ASSERT_EQ(root->children.size(), 3u);
    EXPECT_EQ(root->children[0]->name, "urn:d|b");
    EXPECT_EQ(root->children[0]->text, "xy");
    EXPECT_EQ(root->children[1]->name, "urn:v|c");
    EXPECT_EQ(root->children[2]->name, "d");
    EXPECT_EQ(root->children[2]->text, "&<z>");
}

// The outermost element counts as a level: nested(2) gives "<a><a></a></a>", and nested(0) an
// empty string.
std::string nested(int levels) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += "<a>";
    for (int i = 0; i < levels; ++i) s += "</a>";
    return s;
}

TEST(XmlReader, RefusesWhatItMustNotRead) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The oversized text is well formed, with 65,536 spaces and 7 characters of tags, so its size
    // is the one reason to refuse it. Likewise nested(65) differs from the accepted nested(64)
    // only by its one extra level.
    const Case cases[] = {
        {"any DOCTYPE", "<!DOCTYPE a><a/>"},
        {"an internal entity", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>"},
        {"an external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><a>&e;</a>"},
        {"an external DTD", "<!DOCTYPE a SYSTEM 'http://127.0.0.1:1/x.dtd'><a/>"},
        {"a parameter entity", "<!DOCTYPE a [<!ENTITY % p 'x'> %p;]><a/>"},
        {"an undeclared entity", "<a>&e;</a>"},
        {"malformed", "<a><b></a>"},
        {"unclosed", "<a>"},
        {"empty", ""},
        {"not XML", "1.0.4_1.0.5"},
        {"an unbound prefix", "<v:a/>"},
        {"over the size cap", "<a>" + std::string(64 * 1024, ' ') + "</a>"},
        {"nested too deep", nested(65)},
    };
    // One reader serves all the cases, so the accepted document at the end also shows that earlier
    // refusals leave nothing behind.
    ExpatXmlReader r;
    for (const Case& c : cases) EXPECT_EQ(r.parse(c.text), nullptr) << c.name;
    EXPECT_NE(r.parse(nested(64)), nullptr) << "64 levels are fine";
}

struct Read {
    const char* name;
    const char* os;
    const char* theme;
    std::string doc;
    // The two versions expected; an empty string stands for one that is not there.
    std::string first, second;
};

// The default namespace of the root passes down to the inner elements unless they undo it. The
// closing tag is fixed, so a root passed in has to open AppVersion without a prefix.
std::string doc(const std::string& inner, const std::string& root = "<AppVersion xmlns='urn:lullora:v'>") {
    return root + inner + "</AppVersion>";
}

TEST(VersionFile, ReadsThePlatformsElementInTheRootsNamespace) {
    // White space is trimmed around each piece, and a third piece is dropped: "1_2_3" gives 1 and
    // 2. Trimming stops at ASCII, so a no-break space, bytes C2 A0, stays in the version. Its
    // literal is split in two because a hex escape takes in every hex digit that follows, and the
    // 1 would become part of it.
    const Read cases[] = {
        {"android", "android", "rerede", doc("<versionNumber_and_rerede>1.0.4_1.0.5</versionNumber_and_rerede>"), "1.0.4", "1.0.5"},
        {"ios", "iPad", "ori", doc("<versionNumber_ios_ori>2_3</versionNumber_ios_ori>"), "2", "3"},
        {"prefixed root", "iPhone", "rerede",
         "<v:AppVersion xmlns:v='urn:x'><v:versionNumber_ios_rerede>1_2</v:versionNumber_ios_rerede></v:AppVersion>", "1", "2"},
        {"no namespace at all", "android", "ori", "<r><versionNumber_and_ori>1_2</versionNumber_and_ori></r>", "1", "2"},
        {"another namespace", "android", "rerede",
         doc("<o:versionNumber_and_rerede xmlns:o='urn:o'>1_2</o:versionNumber_and_rerede>"), "", ""},
        {"the default namespace undone", "android", "rerede",
         doc("<versionNumber_and_rerede xmlns=''>1_2</versionNumber_and_rerede>"), "", ""},
        {"only at the root's level", "android", "rerede",
         doc("<x><versionNumber_and_rerede>1_2</versionNumber_and_rerede></x>"), "", ""},
        {"desktop", "windows", "rerede", doc("<versionNumber_and_rerede>1_2</versionNumber_and_rerede>"), "", ""},
        {"spring", "android", "spring", doc("<versionNumber_and_spring>1_2</versionNumber_and_spring>"), "", ""},
        {"no separator", "android", "rerede", doc("<versionNumber_and_rerede>1.0.4</versionNumber_and_rerede>"), "1.0.4", ""},
        {"three pieces", "android", "rerede", doc("<versionNumber_and_rerede>1_2_3</versionNumber_and_rerede>"), "1", "2"},
        {"pretty-printed", "android", "rerede",
         doc("<versionNumber_and_rerede>\n\t 1.0.5 _ 1.0.6\r\n </versionNumber_and_rerede>"), "1.0.5", "1.0.6"},
        {"first empty", "android", "rerede", doc("<versionNumber_and_rerede>_1.0.6</versionNumber_and_rerede>"), "", "1.0.6"},
        {"non-ASCII space kept", "android", "rerede",
         doc("<versionNumber_and_rerede>\xC2\xA0" "1_2</versionNumber_and_rerede>"), "\xC2\xA0" "1", "2"},
    };
    ExpatXmlReader r;
    for (const Read& c : cases) {
        auto root = r.parse(c.doc);
        // These documents must all parse; stopping here keeps the next line from dereferencing a
        // null root.
        ASSERT_TRUE(root) << c.name;
        auto p = versionFile::published(*root, c.os, c.theme);
        EXPECT_EQ(p.first, c.first) << c.name;
        EXPECT_EQ(p.second, c.second) << c.name;
    }
}

// An unknown installed version or first version always means not behind, while an unknown second
// one is left out of the comparison. So 1.0.3 is behind "1.0.4" alone, but not behind "1.0.5"
// given only as the second.
TEST(VersionFile, TheInstalledVersionIsBehindOnlyWhenEverythingIsKnown) {
    struct Case {
        const char* installed;
        const char* first;
        const char* second;
        bool behind;
    };
    const Case cases[] = {
        {"1.0.4", "1.0.4", "1.0.5", false},  // equal to the first
        {"1.0.3", "1.0.4", "1.0.5", true},
        {"1.0.9", "1.0.10", "1.0.10", false},  // text, not numbers
        {"1.0.4", "1.0.3", "1.0.5", false},    // not below the first
        {"1.0.4", "1.0.5", "1.0.4", false},    // not below the second
        {"1.0.3", "1.0.4", "", true},          // no second: the first decides
        {"1.0.3", "", "1.0.5", false},         // nothing known for the first
        {"1.0.3", "", "", false},              // nothing published (desktop, spring)
        {"", "1.0.4", "1.0.5", false},         // the installed version unknown
        {"1.0", "1.0.1", "1.0.1", true},       // a prefix sorts below
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionFile::isBehind(c.installed, {c.first, c.second}), c.behind)
            << c.installed << " against " << c.first << "_" << c.second;
}

TEST(VersionFile, AddressAndDescriptor) {
    // One slash at the end of the setting is dropped so that the path does not begin with two; a
    // path already in the setting, such as /mirror, is kept in front.
    EXPECT_EQ(versionFile::address("https://v.example:8443/", "rerede"),
              "https://v.example:8443/solution/application/lullora_rerede/bin/AppVersion.xml");
    EXPECT_EQ(versionFile::address("https://v.example/mirror", "ori"),
              "https://v.example/mirror/solution/application/lullora_ori/bin/AppVersion.xml");
    ExpatXmlReader r;
    // The version element shares the root's namespace, whatever that is, and its line breaks are
    // trimmed off.
    auto d = r.parse("<application xmlns='urn:p'><versionNumber>\n 1.2.3\n</versionNumber></application>");
    ASSERT_TRUE(d);
    EXPECT_EQ(versionFile::installed(*d), "1.2.3");
    // Here the element leaves the root's namespace, so it counts as absent and the result is
    // empty, not an error.
    auto other = r.parse("<application xmlns='urn:p'><versionNumber xmlns='urn:q'>1.2.3</versionNumber></application>");
    ASSERT_TRUE(other);
    EXPECT_EQ(versionFile::installed(*other), "");
}

}  // namespace
