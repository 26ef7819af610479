// Damaged assets: truncated, corrupted, or well-framed with bad content. Each must fail
// with an error and no partial scene.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <span>

#include "asset/format.h"
#include "asset/loader.h"

namespace {

// A file that cannot be opened gives an empty vector; EveryTruncationFails checks the size first
// for that reason.
std::vector<std::uint8_t> starterBytes() {
    std::ifstream in(LULLORA_STARTER_ASSET, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts a correct checksum over a modified payload, so only the content checks can object.
void reseal(std::vector<std::uint8_t>& b) {
    // The buffer must hold at least a whole header, or this subtraction wraps. Length and checksum
    // cover the payload only, not the header.
    std::uint32_t len = static_cast<std::uint32_t>(b.size() - asset::format::kHeaderSize);
    std::uint32_t crc = asset::format::crc32(b.data() + asset::format::kHeaderSize, len);
    for (int i = 0; i < 4; ++i) {
        // Both fields are little-endian, the length at bytes 12 to 15 and the checksum at 16 to
        // 19. A length of 0x1234 is written as 34 12 00 00.
        b[12 + i] = std::uint8_t(len >> (8 * i));
        b[16 + i] = std::uint8_t(crc >> (8 * i));
    }
}

// Uses EXPECT so that a loop over many cases reports each bad one. An empty mention skips the
// check of the wording.
void expectFails(const std::vector<std::uint8_t>& b, const std::string& what, const std::string& mention = "") {
    asset::LoadResult r = asset::loadFromMemory(b);
    EXPECT_FALSE(r.ok()) << what;
    EXPECT_FALSE(r.error.empty()) << what;
    if (!mention.empty()) {
        EXPECT_NE(r.error.find(mention), std::string::npos) << what << ": " << r.error;
    }
}

TEST(DamagedAsset, EveryTruncationFails) {
    const auto full = starterBytes();
    ASSERT_GT(full.size(), asset::format::kHeaderSize);
    // The whole file must load first; otherwise every prefix would fail for a reason that has
    // nothing to do with its length.
    ASSERT_TRUE(asset::loadFromMemory(full).ok());
    for (std::size_t n = 0; n < full.size(); ++n) {
        asset::LoadResult r = asset::loadFromMemory(std::span(full.data(), n));
        // ASSERT ends the test at the first prefix that loads, which avoids one message for each
        // of the remaining lengths.
        ASSERT_FALSE(r.ok()) << "a prefix of " << n << " bytes loaded";
        ASSERT_FALSE(r.error.empty()) << n;
    }
}

// Lengths to test in a payload: every one near the start and the end (where the small
// records are), a spread in between (drawing and sound bytes).
std::vector<std::size_t> cutPoints(std::size_t size) {
    std::vector<std::size_t> v;
    // The step is never below 1, since a size under 1024 would divide to 0 and the loop would not
    // advance.
    const std::size_t dense = 1536, stride = std::max<std::size_t>(1, size / 1024);
    // With a size of 1000000 the stride is 976: i goes one by one up to 1536, then in steps of 976
    // until it is within 1536 of the end, then one by one to 999999. The size itself is left out,
    // so the undamaged payload is not among the cuts.
    for (std::size_t i = 0; i < size; i += (i < dense || i + dense >= size) ? 1 : stride) v.push_back(i);
    return v;
}

TEST(DamagedAsset, TruncatedPayloadUnderAFreshChecksumFails) {
    const auto full = starterBytes();
    const std::size_t payload = full.size() - asset::format::kHeaderSize;
    for (std::size_t n : cutPoints(payload)) {
        std::vector<std::uint8_t> b(full.begin(), full.begin() + long(asset::format::kHeaderSize + n));
        // Without the new length and checksum the header would already give the cut away, and the
        // readers of the single records would not be tested.
        reseal(b);
        asset::LoadResult r = asset::loadFromMemory(b);
        ASSERT_FALSE(r.ok()) << "a payload of " << n << " bytes loaded";
        ASSERT_FALSE(r.error.empty()) << n;
    }
}

TEST(DamagedAsset, SingleByteCorruptionsFail) {
    const auto full = starterBytes();
    const std::uint8_t masks[] = {0x01, 0x80, 0xFF};
    std::size_t k = 0;
    // One copy is changed and put back for each position, which saves copying the whole asset
    // every time.
    auto b = full;
    for (std::size_t i : cutPoints(full.size())) {
        // The masks take turns: lowest bit, highest bit, all bits, then the lowest again. Each
        // position gets one of them, and the checksum is left as it was.
        const std::uint8_t mask = masks[k++ % 3];
        b[i] ^= mask;
        asset::LoadResult r = asset::loadFromMemory(b);
        ASSERT_FALSE(r.ok()) << "byte " << i << " ^ " << int(mask) << " still loaded";
        // The same XOR a second time restores the byte, so exactly one byte is wrong in each pass.
        b[i] ^= mask;
    }
}

TEST(DamagedAsset, TrailingBytesAreRejected) {
    auto b = starterBytes();
    b.push_back(0);
    // First the header's length and checksum no longer fit the data. After the reseal they do, and
    // only the reader that finds a byte left over after the last section can object.
    expectFails(b, "extra byte");
    reseal(b);
    expectFails(b, "extra byte under a fresh checksum", "unexpected bytes");
}

// Well-framed assets with bad content, built from a small sound library.
struct Mutation {
    // Appears only in the failure message.
    const char* name;
    // Gets a fresh smallAsset before it is encoded, so no case sees the changes of another.
    std::function<void(asset::AssetData&)> change;
    // A part of the expected error text. It shows that the load failed for the intended reason and
    // not for some side effect of the change.
    const char* mention;
};

// The smallest asset the mutations need: a root of 10 frames that shows one leaf on frames 2 to 9.
// The cases reach into it by index, so root must stay symbols[0] with the leaf as its
// placements[0], and leaf must stay symbols[1].
asset::AssetData smallAsset() {
    asset::AssetData d;
    d.root = "root";
    scene::SymbolDef leaf;
    leaf.name = "leaf";
    leaf.kind = scene::SymbolKind::Graphic;
    auto art = std::make_shared<scene::Art>();
    art->id = "leaf.svg";
    art->svg = "<svg/>";
    art->bounds = {0, 0, 10, 10};
    art->mask.area = art->bounds;
    art->mask.cols = art->mask.rows = 2;
    // Two columns by two rows, so four cells.
    art->mask.cells = {1, 0, 0, 1};
    d.arts.push_back(art);
    // The list and the symbol share one drawing. A test that replaces it has to set both places.
    leaf.art = art;
    scene::SymbolDef root;
    root.name = "root";
    root.frames = 10;
    root.labels["go"] = 3;
    scene::Placement p;
    p.id = 1;
    p.name = "leaf_mc";
    p.symbol = "leaf";
    p.first = 2;
    p.last = 9;
    // The first key sits on the first frame of the span and the last on its final frame; the cases
    // below break the one by moving it to 3 and the other by moving it to 10.
    p.keys = {{2, {}, true, 0}, {9, {5, 5, 1, 1, 0, 1, true}, false, 0}};
    root.placements.push_back(p);
    d.symbols = {root, leaf};
    return d;
}

TEST(DamagedAsset, WellFramedButInconsistentContentFails) {
    // The unchanged asset loads, so each failure below comes from its mutation.
    ASSERT_TRUE(asset::loadFromMemory(asset::encode(smallAsset())).ok());
    const Mutation cases[] = {
        {"unknown root", [](auto& d) { d.root = "nope"; }, "root symbol nope"},
        {"unknown child symbol", [](auto& d) { d.symbols[0].placements[0].symbol = "ghost"; }, "unknown symbol ghost"},
        {"span beyond the frames", [](auto& d) { d.symbols[0].placements[0].last = 11; }, "bad span"},
        {"first key not at span start", [](auto& d) { d.symbols[0].placements[0].keys[0].frame = 3; }, "first frame"},
        {"key outside span", [](auto& d) { d.symbols[0].placements[0].keys[1].frame = 10; }, "outside its span"},
        {"label on a missing frame", [](auto& d) { d.symbols[0].labels["late"] = 11; }, "label late"},
        {"unknown sound", [](auto& d) { d.symbols[0].sounds[2] = {"bell"}; }, "unknown sound bell"},
        {"self nesting", [](auto& d) { d.symbols[0].placements[0].symbol = "root"; }, "contains itself"},
        {"duplicate name on a frame",
         [](auto& d) {
             // The copy has its own id and lives on frame 9 only, the last frame of the original.
             // The two overlap on that single frame, and the shared name is the one thing wrong.
             auto p = d.symbols[0].placements[0];
             p.id = 2;
             p.first = 9;
             p.keys = {{9, {}, false, 0}};
             d.symbols[0].placements.push_back(p);
         },
         "two children named leaf_mc"},
        {"mask that is no sibling", [](auto& d) { d.symbols[0].placements[0].maskedBy = "nobody"; }, "mask nobody"},
        {"text with children",
         [](auto& d) {
             // The copied child is a leaf placed inside leaf, which would also nest in itself; the
             // expected text requires the rule about text to be reported first.
             d.symbols[1].kind = scene::SymbolKind::Text;
             d.symbols[1].placements.push_back(d.symbols[0].placements[0]);
         },
         "text has no children"},
    };
    for (const Mutation& m : cases) {
        asset::AssetData d = smallAsset();
        m.change(d);
        expectFails(asset::encode(d), m.name, m.mention);
    }
}

// Finite reals beyond what a scene can use (they overflowed the pixel arithmetic): one
// line naming the element and the value; the edges of the range still load.
TEST(DamagedAsset, RealsOutsideTheUsableRangeNameTheirElement) {
    // The second key of leaf_mc, on frame 9, which is why the expected messages say keyframe 9.
    auto key = [](asset::AssetData& d) -> scene::Keyframe& { return d.symbols[0].placements[0].keys[1]; };
    auto bounds = [](asset::AssetData& d, scene::Rect b) {
        // Works on a copy of the drawing and puts it into both the list and the leaf symbol, so
        // the two keep pointing at the same one.
        auto art = std::make_shared<scene::Art>(*d.arts[0]);
        art->bounds = b;
        d.arts[0] = art;
        d.symbols[1].art = art;
    };
    const Mutation cases[] = {
        {"keyframe x", [&](auto& d) { key(d).t.x = 1e308; }, "symbol root, child leaf_mc: keyframe 9 x 1e+308"},
        {"keyframe y", [&](auto& d) { key(d).t.y = -3e9; }, "child leaf_mc: keyframe 9 y -3e+09"},
        {"keyframe scale", [&](auto& d) { key(d).t.scaleX = 1e30; }, "keyframe 9 scaleX 1e+30"},
        {"keyframe rotation", [&](auto& d) { key(d).t.rotation = 1e300; }, "keyframe 9 rotation"},
        {"keyframe ease", [&](auto& d) { key(d).ease = -1e12; }, "keyframe 9 ease"},
        {"drawing bounds", [&](auto& d) { bounds(d, {0, 0, 1e30, 10}); }, "symbol leaf, drawing leaf.svg: bounds width"},
        {"text box", [](auto& d) { d.symbols[1].style.box = {3e9, 0, 10, 10}; }, "symbol leaf: text box x"},
        {"leading", [](auto& d) { d.symbols[1].style.leading = 1e308; }, "symbol leaf: leading"},
    };
    for (const Mutation& m : cases) {
        asset::AssetData d = smallAsset();
        m.change(d);
        expectFails(asset::encode(d), m.name, m.mention);
        // Loaded a second time to look at the message itself, which expectFails does not hand
        // back.
        asset::LoadResult r = asset::loadFromMemory(asset::encode(d));
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
        EXPECT_NE(r.error.find("outside the usable range"), std::string::npos) << r.error;
    }
    // The limits themselves are allowed: a coordinate of exactly minus the maximum, the largest
    // scale and a width equal to the maximum coordinate must load.
    asset::AssetData edge = smallAsset();
    key(edge).t.x = -asset::format::kMaxCoordinate;
    key(edge).t.scaleY = asset::format::kMaxScale;
    bounds(edge, {0, 0, asset::format::kMaxCoordinate, 10});
    asset::LoadResult r = asset::loadFromMemory(asset::encode(edge));
    EXPECT_TRUE(r.ok()) << r.error;
}

// Art that would crash or stall the rasteriser is refused at load with one line naming
// the drawing; plain art of the same kinds loads.
TEST(DamagedAsset, HostileArtIsRefusedBeforeItIsDrawn) {
    // Declares both namespaces, so a body may use href as well as xlink:href.
    auto svg = [](const std::string& body) {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
               "viewBox=\"0 0 10 10\">" + body + "</svg>";
    };
    // Ten levels of ten uses each: 10^10 drawn copies of one path.
    std::string fan = "<defs><path id=\"u0\" d=\"M0 0L1 1\"/>";
    // Group u1 uses u0 ten times, u2 uses u1 ten times, and so on. That takes only about a hundred
    // elements and little depth, so neither the limit of 4096 elements nor that of 32 levels can
    // be what refuses it.
    for (int level = 1; level <= 10; ++level) {
        fan += "<g id=\"u" + std::to_string(level) + "\">";
        for (int k = 0; k < 10; ++k) fan += "<use href=\"#u" + std::to_string(level - 1) + "\"/>";
        fan += "</g>";
    }
    fan += "</defs><use href=\"#u10\"/>";
    std::string many, deep;
    // Each string breaks one limit only: 5000 flat circles against 4096 elements, and 40 nested
    // groups against 32 levels.
    for (int i = 0; i < 5000; ++i) many += "<circle r=\"1\"/>";
    for (int i = 0; i < 40; ++i) deep += "<g>";
    for (int i = 0; i < 40; ++i) deep += "</g>";
    struct Case { const char* what; std::string svg; const char* mention; };
    const Case cases[] = {
        {"a huge font", svg("<text font-size=\"1e30\">a</text>"), "the number 1e30 is out of range"},
        {"a huge font in a style", svg("<text style=\"font-size:1e30px\">a</text>"), "out of range"},
        {"exponential uses", svg(fan), "references draw more than"},
        {"a use of itself", svg("<g id=\"a\"><use xlink:href=\"#a\"/></g>"), "references draw more than"},
        {"masks of masks", svg("<mask id=\"m\"><rect width=\"1\" height=\"1\" mask=\"url(#m)\"/></mask>"),
         "references draw more than"},
        {"a filter", svg("<filter id=\"f\"><feTurbulence numOctaves=\"99999\"/></filter>"), "<filter>"},
        {"an image", svg("<image href=\"data:image/svg+xml;base64,AAAA\"/>"), "<image>"},
        {"an entity", "<!DOCTYPE svg [<!ENTITY a \"aaaa\">]>" + svg(""), "entity declaration"},
        {"too many elements", svg(many), "more than 4096 elements"},
        {"too deep", svg(deep), "nested deeper than 32"},
        {"unclosed", "<svg><g>", "never closed"},
    };
    // Puts the text in place of the leaf's drawing, in the list and in the symbol, and leaves the
    // rest of the small asset valid.
    auto withArt = [](const std::string& text) {
        asset::AssetData d = smallAsset();
        auto art = std::make_shared<scene::Art>(*d.arts[0]);
        art->svg = text;
        d.arts[0] = art;
        d.symbols[1].art = art;
        return d;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asset::LoadResult r = asset::loadFromMemory(asset::encode(withArt(c.svg)));
        ASSERT_FALSE(r.ok());
        // The message must name both the symbol and the drawing, so that the bad picture can be
        // found among many.
        EXPECT_NE(r.error.find("symbol leaf, drawing leaf.svg: "), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.mention), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
    // The same kinds within the limits: a text, a few uses, a gradient, a mask, colours.
    const std::string fine = svg(
        "<!-- a comment --><defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#99999999\"/>"
        "</linearGradient><mask id=\"m\"><rect width=\"10\" height=\"10\" fill=\"#fff\"/></mask>"
        "<g id=\"arm\"><path d=\"M0 0L0-11e-1\"/></g></defs><use href=\"#arm\" transform=\"rotate(60)\"/>"
        "<use xlink:href='#arm'/><text font-size=\"12\">Hi</text><rect width=\"999999\" height=\"1\" "
        "fill=\"url(#g)\" mask=\"url( '#m' )\"/>");
    // Guards against checks that are too strict. The drawing has both forms of href, a quoted mask
    // reference with spaces, and the run-together path numbers 0-11e-1, which are 0 and -1.1.
    asset::LoadResult r = asset::loadFromMemory(asset::encode(withArt(fine)));
    EXPECT_TRUE(r.ok()) << r.error;
}

TEST(DamagedAsset, DeepNestingIsRefused) {
    asset::AssetData d = smallAsset();
    for (int i = 0; i < 100; ++i) {
        scene::SymbolDef s;
        s.name = "n" + std::to_string(i);
        scene::Placement p;
        p.id = 1;
        // n0 holds the leaf and each later symbol holds the one before it, so the chain has no
        // cycle and only its depth can be refused.
        p.symbol = i == 0 ? "leaf" : "n" + std::to_string(i - 1);
        p.keys = {{1, {}, false, 0}};
        s.placements.push_back(p);
        d.symbols.push_back(s);
    }
    // Hangs the chain under the root through its last link, n99, so that all 100 levels are below
    // it.
    d.symbols[0].placements[0].symbol = "n99";
    expectFails(asset::encode(d), "100 levels", "nested deeper");
}

TEST(DamagedAsset, HugeCountsAreRejectedBeforeAllocating) {
    // The symbol count is the first word of the last section; a huge one under a valid checksum.
    auto b = asset::encode(smallAsset());
    asset::AssetData d = smallAsset();
    d.symbols.clear();
    // An asset without symbols ends with its 4 byte count, so its size minus 4 is where the count
    // stands in the full asset too. This holds as long as nothing before the symbols depends on
    // them.
    std::size_t symsStart = asset::encode(d).size() - 4;  // same asset up to the symbol count
    // The true count is 2. The first two values could ask for enormous memory if they were
    // believed; 3 is just one too many and runs out of data.
    for (std::uint32_t count : {0xFFFFFFFFu, 0x10000000u, 3u}) {
        auto c = b;
        for (int i = 0; i < 4; ++i) c[symsStart + i] = std::uint8_t(count >> (8 * i));
        // With a valid checksum the count itself is what must be refused.
        reseal(c);
        expectFails(c, "symbol count " + std::to_string(count));
    }
}

}  // namespace
