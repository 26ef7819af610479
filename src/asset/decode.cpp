// Reader of the compiled format (layout in encode.cpp). Every length and count is checked
// against the bytes that remain before anything is allocated.
#include <cmath>
#include <cstring>

#include "asset/asset_data.h"
#include "asset/format.h"

namespace asset {

namespace {

// Walks the string one code point at a time: the lead byte gives the length and the top bits, and
// each continuation byte adds six more. E2 82 AC starts as 2, becomes 0x82, then 0x20AC. An empty
// string passes.
bool validUtf8(const std::string& s) {
    std::size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len;
        std::uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        // Tested before the continuation bytes are read, so a sequence cut off by the end of the
        // string is rejected, not read past.
        if (i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Smallest code point that needs each length, indexed by len. It rejects overlong forms:
        // C0 80 decodes to 0, below the 0x80 a two-byte form must reach. The same test rejects
        // surrogates and values above 0x10FFFF.
        static const std::uint32_t minCp[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minCp[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// Cursor over bytes it does not own, which must outlive it. The first failure sticks: from then on
// need() refuses and the reads give zero or empty values without moving, so a caller can read a
// run of fields and test ok() once afterwards.
class Reader {
public:
    Reader(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    bool ok() const { return err_.empty(); }
    const std::string& error() const { return err_; }
    std::size_t remaining() const { return n_ - pos_; }
    // Keeps the first message, as later ones only follow from it. The offset counts from the start
    // of this reader's own range, so inside a section it is not a file offset.
    void fail(const std::string& what) {
        if (err_.empty()) err_ = what + " (at byte " + std::to_string(pos_) + ")";
    }
    // Comparing with remaining() instead of adding k to pos_ cannot overflow. The position moves
    // only after this check, so pos_ stays at or below n_.
    bool need(std::size_t k, const char* what) {
        if (!ok()) return false;
        if (k > remaining()) {
            fail(std::string("truncated ") + what);
            return false;
        }
        return true;
    }
    std::uint8_t u8(const char* what) {
        if (!need(1, what)) return 0;
        return p_[pos_++];
    }
    // Assembled byte by byte, so the result does not depend on the byte order of the host: 14 00
    // 00 00 gives 20.
    std::uint32_t u32(const char* what) {
        if (!need(4, what)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(p_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return v;
    }
    std::int32_t i32(const char* what) { return static_cast<std::int32_t>(u32(what)); }
    // Fails on NaN and infinity, so the range checks made later deal with finite numbers.
    double f64(const char* what) {
        if (!need(8, what)) return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t(p_[pos_ + i]) << (8 * i);
        pos_ += 8;
        double d;
        std::memcpy(&d, &v, 8);
        if (!std::isfinite(d)) {
            fail(std::string("non-finite number in ") + what);
            return 0;
        }
        return d;
    }
    // If the length itself cannot be read, len is 0, but need() still refuses because the error is
    // set. Text with bad UTF-8 is returned all the same; only ok() tells the caller about it.
    std::string str(const char* what) {
        std::uint32_t len = u32(what);
        if (!need(len, what)) return {};
        std::string s(reinterpret_cast<const char*>(p_ + pos_), len);
        pos_ += len;
        if (!validUtf8(s)) fail(std::string("invalid UTF-8 in ") + what);
        return s;
    }
    std::vector<std::uint8_t> blob(const char* what) {
        std::uint32_t len = u32(what);
        if (!need(len, what)) return {};
        std::vector<std::uint8_t> b(p_ + pos_, p_ + pos_ + len);
        pos_ += len;
        return b;
    }
    // A zero length returns before memcpy, because the data() of an empty vector may be null. On
    // failure dst is left untouched.
    void raw(std::uint8_t* dst, std::size_t k, const char* what) {
        if (k == 0 || !need(k, what)) return;
        std::memcpy(dst, p_ + pos_, k);
        pos_ += k;
    }
    scene::Rect rect(const char* what) {
        scene::Rect r;
        r.x = f64(what); r.y = f64(what); r.w = f64(what); r.h = f64(what);
        return r;
    }
    // A count of records of at least `minSize` bytes each: no more than the bytes left allow.
    std::uint32_t count(std::size_t minSize, const char* what) {
        // The product is taken in 64 bits so that a large count cannot wrap. With 100 bytes left
        // and keyframes of at least 62 bytes, a count of 2 needs 124 and fails, while 1 passes.
        // Callers size their vectors by the result.
        std::uint32_t c = u32(what);
        if (ok() && std::uint64_t(c) * minSize > remaining()) {
            fail(std::string("count of ") + what + " exceeds the data");
            return 0;
        }
        return ok() ? c : 0;
    }
    // A section with this tag; returns a reader over its bytes and skips past it.
    Reader section(std::uint32_t tag, const char* what) {
        std::uint32_t t = u32("section tag");
        std::uint32_t len = u32("section length");
        if (ok() && t != tag) fail(std::string("expected section ") + what);
        // A wrong tag also ends here, since need() refuses once an error is set. The empty reader
        // then fails on its first read, but that error is only a consequence of this one.
        if (!need(len, what)) return Reader(nullptr, 0);
        Reader r(p_ + pos_, len);
        pos_ += len;
        return r;
    }

private:
    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t pos_ = 0;
    std::string err_;
};

// Smallest encoded size of each record, with its strings and lists empty (4 bytes for each length
// or count). A keyframe is 4 + 48 + 1 + 1 + 8 = 62 bytes. Keep them in step with the record
// layout: a value too large would reject valid files, one too small would loosen the bound in
// count().
constexpr std::size_t kMinArt = 4 + 4 + 32 + 32 + 4 + 4;
constexpr std::size_t kMinSound = 12;
constexpr std::size_t kMinKey = 4 + 48 + 1 + 1 + 8;
constexpr std::size_t kMinPlacement = 4 + 4 + 4 + 4 + 4 + 4 + 1 + 4 + 4 + 1 + 4;
constexpr std::size_t kMinStyle = 4 + 8 + 4 + 1 + 1 + 32 + 1 + 8;
constexpr std::size_t kMinSymbol = 4 + 1 + 4 + 1 + 4 + 4 + 4 + 4 + kMinStyle + 4 + 4;

// Returns nullptr only once the reader has failed, so the position of a drawing in the list stays
// equal to its index in the file.
scene::ArtPtr readArt(Reader& r) {
    auto a = std::make_shared<scene::Art>();
    a->id = r.str("drawing id");
    a->svg = r.str("drawing svg");
    a->bounds = r.rect("drawing bounds");
    scene::HitMask& m = a->mask;
    m.area = r.rect("hit mask area");
    std::uint32_t cols = r.u32("hit mask columns"), rows = r.u32("hit mask rows");
    if (!r.ok()) return nullptr;
    // The sides are limited before they are multiplied. 0 by 0 is accepted as an empty mask; a
    // zero on one side only is not.
    if (cols > format::kMaxMaskSide || rows > format::kMaxMaskSide || (cols == 0) != (rows == 0)) {
        r.fail("bad hit mask size in drawing " + a->id);
        return nullptr;
    }
    std::size_t n = std::size_t(cols) * rows;
    // The bits are rounded up to whole bytes: 10 by 3 cells are 30 bits in 4 bytes. Asking for
    // them first avoids allocating for data that is not there.
    if (!r.need((n + 7) / 8, "hit mask")) return nullptr;
    std::vector<std::uint8_t> bits((n + 7) / 8);
    r.raw(bits.data(), bits.size(), "hit mask");
    if (!r.ok()) return nullptr;
    m.cols = static_cast<int>(cols);
    m.rows = static_cast<int>(rows);
    m.cells.resize(n);
    // Low bit first: cell 13 is bit 5 of byte 1.
    for (std::size_t i = 0; i < n; ++i) m.cells[i] = (bits[i / 8] >> (i % 8)) & 1;
    return a;
}

// Tests only that the frame numbers stay within the format's limit. Whether the span fits its
// symbol and the keyframes are in order is left to validate().
void readPlacement(Reader& r, scene::Placement& p) {
    p.id = static_cast<int>(r.u32("placement id") & 0x7FFFFFFF);
    p.name = r.str("instance name");
    p.symbol = r.str("placed symbol");
    p.depth = r.i32("depth");
    std::uint32_t first = r.u32("span"), last = r.u32("span");
    if (first > format::kMaxFrames || last > format::kMaxFrames) r.fail("span out of range");
    p.first = static_cast<int>(first);
    p.last = static_cast<int>(last);
    bool hasText = r.u8("text flag") != 0;
    // The text field is present even when the flag is 0, so it must be read to keep the position
    // right. The flag tells an empty placed text from none.
    std::string text = r.str("placed text");
    if (hasText) p.text = std::move(text);
    p.maskedBy = r.str("mask name");
    p.mouseEnabled = r.u8("mouse flag") != 0;
    std::uint32_t nKeys = r.count(kMinKey, "keyframes");
    p.keys.reserve(nKeys);
    for (std::uint32_t i = 0; i < nKeys && r.ok(); ++i) {
        scene::Keyframe k;
        std::uint32_t f = r.u32("keyframe");
        if (f > format::kMaxFrames) r.fail("keyframe out of range");
        k.frame = static_cast<int>(f);
        k.t.x = r.f64("x"); k.t.y = r.f64("y");
        k.t.scaleX = r.f64("scaleX"); k.t.scaleY = r.f64("scaleY");
        k.t.rotation = r.f64("rotation"); k.t.alpha = r.f64("alpha");
        k.t.visible = r.u8("visible") != 0;
        k.tween = r.u8("tween") != 0;
        k.ease = r.f64("ease");
        p.keys.push_back(k);
    }
}

void readSymbol(Reader& r, scene::SymbolDef& s, const std::vector<scene::ArtPtr>& arts) {
    s.name = r.str("symbol name");
    std::uint8_t kind = r.u8("symbol kind");
    if (kind > static_cast<std::uint8_t>(scene::SymbolKind::Text)) r.fail("bad kind of symbol " + s.name);
    s.kind = static_cast<scene::SymbolKind>(kind);
    s.className = r.str("class name");
    std::uint8_t flags = r.u8("symbol flags");
    s.exported = flags & 1;
    s.autoplay = (flags & 2) != 0;
    std::uint32_t frames = r.u32("frame count");
    if (r.ok() && (frames < 1 || frames > format::kMaxFrames)) r.fail("bad frame count of symbol " + s.name);
    s.frames = static_cast<int>(frames);
    std::uint32_t nLabels = r.count(8, "labels");
    for (std::uint32_t i = 0; i < nLabels && r.ok(); ++i) {
        std::string label = r.str("label");
        std::uint32_t f = r.u32("label frame");
        if (r.ok() && !s.labels.emplace(label, static_cast<int>(f & 0x7FFFFFFF)).second)
            r.fail("duplicate label " + label + " in symbol " + s.name);
    }
    // The file holds a flat list of frame and id pairs. They are grouped by frame here, and ids on
    // the same frame keep their file order.
    std::uint32_t nSounds = r.count(8, "timeline sounds");
    for (std::uint32_t i = 0; i < nSounds && r.ok(); ++i) {
        std::uint32_t f = r.u32("sound frame");
        std::string id = r.str("sound id");
        s.sounds[static_cast<int>(f & 0x7FFFFFFF)].push_back(id);
    }
    // -1 stands for no drawing, and other negative values fail. A valid index shares the drawing
    // from the list, so several symbols may point to the same one.
    std::int32_t art = r.i32("drawing index");
    if (r.ok() && art >= 0) {
        if (static_cast<std::size_t>(art) >= arts.size()) r.fail("bad drawing index in symbol " + s.name);
        else s.art = arts[static_cast<std::size_t>(art)];
    } else if (r.ok() && art != -1) {
        r.fail("bad drawing index in symbol " + s.name);
    }
    scene::TextStyle& st = s.style;
    st.font = r.str("font");
    st.size = r.f64("text size");
    st.color = r.u32("text colour");
    std::uint8_t align = r.u8("alignment");
    if (align > static_cast<std::uint8_t>(scene::Align::Right)) r.fail("bad alignment in symbol " + s.name);
    st.align = static_cast<scene::Align>(align);
    st.bold = r.u8("bold") != 0;
    st.box = r.rect("text box");
    st.multiline = r.u8("multiline") != 0;
    st.leading = r.f64("leading");
    s.text = r.str("text");
    std::uint32_t nPlacements = r.count(kMinPlacement, "placements");
    // Sized up front, so after a failure the tail holds default placements; decode() then drops
    // the whole asset.
    s.placements.resize(nPlacements);
    for (std::uint32_t i = 0; i < nPlacements && r.ok(); ++i) readPlacement(r, s.placements[i]);
}

}  // namespace

// Checks the header, then the checksum, then parses the sections in file order. `out` is emptied
// at the start and again on the later failures, so a false return leaves it empty.
bool decode(const std::uint8_t* bytes, std::size_t size, AssetData& out, std::string& error) {
    out = AssetData{};
    if (size < format::kHeaderSize) {
        error = "too short for an asset header (" + std::to_string(size) + " bytes)";
        return false;
    }
    if (std::memcmp(bytes, format::kMagic, 8) != 0) {
        error = "not a scene asset (bad magic)";
        return false;
    }
    // The three header words fill the 12 bytes after the magic, which the size test has already
    // granted, so this reader cannot run short.
    Reader h(bytes + 8, 12);
    std::uint32_t version = h.u32("version");
    std::uint32_t length = h.u32("payload length");
    std::uint32_t crc = h.u32("checksum");
    if (version != format::kVersion) {
        error = "unsupported asset version " + std::to_string(version);
        return false;
    }
    // The size is at least kHeaderSize here, so the subtraction cannot wrap. The exact match
    // rejects files with extra bytes as well as cut-off ones.
    if (length != size - format::kHeaderSize) {
        error = "payload length " + std::to_string(length) + " does not match the file (" +
                std::to_string(size - format::kHeaderSize) + " bytes): truncated or damaged";
        return false;
    }
    const std::uint8_t* payload = bytes + format::kHeaderSize;
    if (format::crc32(payload, length) != crc) {
        error = "checksum mismatch: the asset is damaged";
        return false;
    }

    Reader r(payload, length);
    Reader root = r.section(format::kRoot, "ROOT");
    out.root = root.str("root name");

    // Drawings must be read before the symbols, which refer to them by index.
    Reader arts = r.section(format::kArts, "ARTS");
    std::uint32_t nArts = arts.count(kMinArt, "drawings");
    for (std::uint32_t i = 0; i < nArts && arts.ok(); ++i)
        if (auto a = readArt(arts)) out.arts.push_back(std::move(a));

    Reader snds = r.section(format::kSounds, "SNDS");
    std::uint32_t nSnds = snds.count(kMinSound, "sounds");
    for (std::uint32_t i = 0; i < nSnds && snds.ok(); ++i) {
        std::string id = snds.str("sound id");
        Sound s;
        s.format = snds.str("sound format");
        s.bytes = snds.blob("sound bytes");
        if (snds.ok() && !out.sounds.emplace(id, std::move(s)).second) snds.fail("duplicate sound " + id);
    }

    Reader syms = r.section(format::kSymbols, "SYMS");
    std::uint32_t nSyms = syms.count(kMinSymbol, "symbols");
    out.symbols.resize(nSyms);
    for (std::uint32_t i = 0; i < nSyms && syms.ok(); ++i) readSymbol(syms, out.symbols[i], out.arts);

    // The outer reader goes first: when a section is missing or cut short, the reader made for it
    // is empty and fails too, and the outer error names the cause.
    for (const Reader* part : {&r, &root, &arts, &snds, &syms}) {
        if (!part->ok()) {
            error = part->error();
            out = AssetData{};
            return false;
        }
    }
    // A section can parse without error and still hold more bytes than its records used. That is
    // treated as damage too.
    const char* trailing = root.remaining() ? "ROOT" : arts.remaining() ? "ARTS" : snds.remaining() ? "SNDS"
                         : syms.remaining() ? "SYMS" : r.remaining() ? "payload" : nullptr;
    if (trailing) {
        error = std::string("unexpected bytes after the end of ") + trailing;
        out = AssetData{};
        return false;
    }
    return true;
}

}  // namespace asset
