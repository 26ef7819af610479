// Writer of the compiled format. Symbol record:
//   name, u8 kind, className, u8 flags (1 exported, 2 autoplay), u32 frames,
//   u32 nLabels {name, u32 frame}, u32 nSounds {u32 frame, id},
//   i32 art index (-1: none),
//   style {font, f64 size, u32 color, u8 align, u8 bold, 4 f64 box, u8 multiline, f64 leading}, text,
//   u32 nPlacements {u32 id, name, symbol, i32 depth, u32 first, u32 last, u8 hasText, text,
//                    maskedBy, u8 mouse, u32 nKeys {u32 frame, 6 f64 x y sx sy rot alpha,
//                    u8 visible, u8 tween, f64 ease}}
// Drawing record: id, svg, 4 f64 bounds, 4 f64 mask area, u32 cols, u32 rows, ceil(cols*rows/8) bytes
// of cell bits (row-major, low bit first).
#include <cstring>
#include <stdexcept>

#include "asset/asset_data.h"
#include "asset/format.h"

namespace asset {

namespace {

class Writer {
public:
    std::vector<std::uint8_t> out;
    void u8(std::uint8_t v) { out.push_back(v); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f64(double d) {
        std::uint64_t v;
        std::memcpy(&v, &d, 8);
        for (int i = 0; i < 8; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
    }
    void str(const std::string& s) {
        u32(static_cast<std::uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    void bytes(const std::vector<std::uint8_t>& b) {
        u32(static_cast<std::uint32_t>(b.size()));
        out.insert(out.end(), b.begin(), b.end());
    }
    void rect(const scene::Rect& r) { f64(r.x); f64(r.y); f64(r.w); f64(r.h); }
    // Section: tag, length filled in by end().
    std::size_t begin(std::uint32_t tag) {
        u32(tag);
        u32(0);
        return out.size();
    }
    void end(std::size_t start) {
        std::uint32_t len = static_cast<std::uint32_t>(out.size() - start);
        for (int i = 0; i < 4; ++i) out[start - 4 + i] = std::uint8_t(len >> (8 * i));
    }
};

void writeArt(Writer& w, const scene::Art& a) {
    w.str(a.id);
    w.str(a.svg);
    w.rect(a.bounds);
    const scene::HitMask& m = a.mask;
    w.rect(m.area);
    w.u32(static_cast<std::uint32_t>(m.cols));
    w.u32(static_cast<std::uint32_t>(m.rows));
    std::size_t n = std::size_t(m.cols) * std::size_t(m.rows);
    std::vector<std::uint8_t> bits((n + 7) / 8, 0);
    for (std::size_t i = 0; i < n && i < m.cells.size(); ++i)
        if (m.cells[i]) bits[i / 8] |= std::uint8_t(1u << (i % 8));
    w.out.insert(w.out.end(), bits.begin(), bits.end());
}

void writeSymbol(Writer& w, const scene::SymbolDef& s, const AssetData& data) {
    w.str(s.name);
    w.u8(static_cast<std::uint8_t>(s.kind));
    w.str(s.className);
    w.u8(std::uint8_t((s.exported ? 1 : 0) | (s.autoplay ? 2 : 0)));
    w.u32(static_cast<std::uint32_t>(s.frames));
    w.u32(static_cast<std::uint32_t>(s.labels.size()));
    for (auto& [label, frame] : s.labels) {
        w.str(label);
        w.u32(static_cast<std::uint32_t>(frame));
    }
    std::uint32_t nSounds = 0;
    for (auto& [f, ids] : s.sounds) nSounds += static_cast<std::uint32_t>(ids.size());
    w.u32(nSounds);
    for (auto& [f, ids] : s.sounds)
        for (auto& id : ids) {
            w.u32(static_cast<std::uint32_t>(f));
            w.str(id);
        }
    std::int32_t artIndex = -1;
    if (s.art) {
        for (std::size_t i = 0; i < data.arts.size(); ++i)
            if (data.arts[i] == s.art) artIndex = static_cast<std::int32_t>(i);
        if (artIndex < 0) throw std::logic_error("symbol " + s.name + ": drawing not in the asset's list");
    }
    w.i32(artIndex);
    const scene::TextStyle& st = s.style;
    w.str(st.font);
    w.f64(st.size);
    w.u32(st.color);
    w.u8(static_cast<std::uint8_t>(st.align));
    w.u8(st.bold ? 1 : 0);
    w.rect(st.box);
    w.u8(st.multiline ? 1 : 0);
    w.f64(st.leading);
    w.str(s.text);
    w.u32(static_cast<std::uint32_t>(s.placements.size()));
    for (auto& p : s.placements) {
        w.u32(static_cast<std::uint32_t>(p.id));
        w.str(p.name);
        w.str(p.symbol);
        w.i32(p.depth);
        w.u32(static_cast<std::uint32_t>(p.first));
        w.u32(static_cast<std::uint32_t>(p.last));
        w.u8(p.text ? 1 : 0);
        w.str(p.text ? *p.text : std::string());
        w.str(p.maskedBy);
        w.u8(p.mouseEnabled ? 1 : 0);
        w.u32(static_cast<std::uint32_t>(p.keys.size()));
        for (auto& k : p.keys) {
            w.u32(static_cast<std::uint32_t>(k.frame));
            w.f64(k.t.x); w.f64(k.t.y); w.f64(k.t.scaleX); w.f64(k.t.scaleY);
            w.f64(k.t.rotation); w.f64(k.t.alpha);
            w.u8(k.t.visible ? 1 : 0);
            w.u8(k.tween ? 1 : 0);
            w.f64(k.ease);
        }
    }
}

}  // namespace

std::vector<std::uint8_t> encode(const AssetData& data) {
    Writer w;
    std::size_t s = w.begin(format::kRoot);
    w.str(data.root);
    w.end(s);

    s = w.begin(format::kArts);
    w.u32(static_cast<std::uint32_t>(data.arts.size()));
    for (auto& a : data.arts) writeArt(w, *a);
    w.end(s);

    s = w.begin(format::kSounds);
    w.u32(static_cast<std::uint32_t>(data.sounds.size()));
    for (auto& [id, snd] : data.sounds) {
        w.str(id);
        w.str(snd.format);
        w.bytes(snd.bytes);
    }
    w.end(s);

    s = w.begin(format::kSymbols);
    w.u32(static_cast<std::uint32_t>(data.symbols.size()));
    for (auto& sym : data.symbols) writeSymbol(w, sym, data);
    w.end(s);

    std::vector<std::uint8_t> file(format::kMagic, format::kMagic + 8);
    Writer h;
    h.u32(format::kVersion);
    h.u32(static_cast<std::uint32_t>(w.out.size()));
    h.u32(format::crc32(w.out.data(), w.out.size()));
    file.insert(file.end(), h.out.begin(), h.out.end());
    file.insert(file.end(), w.out.begin(), w.out.end());
    return file;
}

}  // namespace asset
