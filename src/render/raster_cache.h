#pragma once
// Rasters of art and text, made once per (source, scale bucket) and kept within a memory
// budget: the least recently used go first when the total passes it. What one frame needs
// beyond the budget is rasterised at a coarser scale (art) or not kept turned.
// Buckets are quarter octaves around the stage scale, so unscaled art on the stage is
// rasterised at exactly the target's scale and scaled art at most 19% above it. Big art
// keeps only the part of its raster that shows (and a margin once it moves). Texts, turned
// and placed copies not shown for ten seconds go even within the budget (a clock makes a
// new text every second), art not drawn for a minute too.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "render/draw_list.h"
#include "scene/art.h"
#include "scene/symbol.h"

namespace render {

class RasterCache {
public:
    RasterCache();
    // Bucket for `pixelsPerUnit` and its raster scale; `extent` (local units) caps the size.
    static int bucketFor(double pixelsPerUnit, double stageScale, const scene::Rect& extent);
    static double bucketScale(int bucket, double stageScale);

    static constexpr long kDefaultBudget = 48L << 20;  // bytes of pixels
    // Art rasters of at least this many pixels keep only the part a `need` asks for.
    static constexpr long kPartFrom = 512L * 512;
    // Texts, turned and placed copies unused this many frames are let go whatever the budget.
    static constexpr std::uint64_t kStaleFrames = 300;
    static constexpr std::uint64_t kStaleShiftedFrames = 32;  // copies of moving art
    static constexpr std::uint64_t kStaleArtFrames = 1800;    // upright art
    static constexpr std::uint64_t kTrimFrames = 960;  // frames between giving free heap back
    static constexpr int kOwnMappingFrom = 128 << 10;  // bytes: blocks this big are mapped on their own

    // The art's raster at `bucket`. With `need` (pixels on that scale's grid that may show),
    // big art is kept only around what shows, grown when a later need reaches beyond it:
    // a sky taller than the screen holds the screen's pixels, not the whole sky's.
    RasterPtr art(const scene::ArtPtr& art, int bucket, double stageScale, const PixelRect* need = nullptr);
    // The art's raster at `bucket` turned by `turn` of `turns` steps of a full circle
    // (clockwise on screen), resampled once from the upright one; nullptr when the budget
    // has no room for it (the caller turns the upright one as it draws).
    RasterPtr turned(const scene::ArtPtr& art, int bucket, double stageScale, int turn, int turns);
    // Steps of a full turn that keep the ink of `upright` within half a pixel of the exact
    // angle on screen, where a raster pixel is at most `upTo` pixels (1: a raster of the
    // item's bucket; more for a coarser stand-in); 0 when the raster is too big to keep
    // turned copies.
    static int turnsFor(const Raster& upright, double upTo = 1);
    RasterPtr text(const std::string& text, const scene::TextStyle& style, int bucket, double stageScale);
    // `source` resampled by `imageMatrix` (raster pixels -> target pixels) onto the target's
    // pixel grid, for art that stays where it is: a raster to copy at (floor(tx) + originX,
    // floor(ty) + originY) instead of resampling it every frame; made on the first call,
    // nullptr when the budget has no room. A copy for art `moving` (shifted to a quarter
    // pixel) is let go after a second unused instead of ten.
    RasterPtr placed(const RasterPtr& source, const scene::Matrix& imageMatrix, bool moving = false);
    // Keeps a raster made elsewhere (a flattened frame of a looping clip) within the budget,
    // let go as the others are (least recently used first, or kStaleFrames unused); false when
    // there is no room for it (it is not kept). `release` lets it go at once.
    bool hold(const RasterPtr& r);
    void release(const Raster* r);
    // Marks a raster got from this cache earlier as used in this frame.
    void touch(const Raster& r);
    // Stamps later lookups with `frame`; drops the least recently used while over budget.
    void beginFrame(std::uint64_t frame);
    void clear();
    // Rasters made from now on are darkened by `factor` (1: as drawn); a change lets go of
    // every raster made at the old one.
    void setDim(double factor);
    double dim() const { return dim_; }
    void setBudget(long bytes) { budget_ = bytes; }
    long budget() const { return budget_; }

    long rasterised() const { return made_; }  // rasters made so far, turned copies included (not placed ones)
    long turnedCopies() const { return turnedMade_; }  // of those, turned copies of an upright one
    long placedCopies() const { return placedMade_; }  // resampled placements kept as copies
    size_t size() const { return arts_.size() + turned_.size() + texts_.size() + placed_.size() + held_.size(); }
    long bytes() const { return bytes_; }      // pixels held
    // Moves whenever a raster is let go: while it stands still, every raster got earlier is held.
    std::uint64_t letGo() const { return letGo_; }
    // Bytes of pixels held by kind: upright art, turned copies, texts, placed copies, rasters
    // held for others (loops' frames).
    enum Kind { kArt, kTurned, kText, kPlaced, kHeld, kKinds };
    long bytesOf(Kind k) const { return kindBytes_[k]; }

private:
    struct ArtEntry {
        scene::ArtPtr hold;  // keeps the key's address from being reused
        RasterPtr raster;
        std::uint64_t used = 0;
    };
    struct TextEntry {
        RasterPtr raster;
        std::uint64_t used = 0;
    };
    // Frees rasters not used in this frame, oldest first, until `need` more bytes fit.
    bool makeRoom(long need);
    void keep(const RasterPtr& r, Kind k);
    void forget(const RasterPtr& r, Kind k);
    using ArtKey = std::pair<const scene::Art*, int>;
    using TurnedKey = std::tuple<const scene::Art*, int, int>;
    struct KeyHash {
        size_t operator()(const ArtKey& k) const { return std::hash<const void*>()(k.first) ^ (size_t(k.second) * 0x9e3779b97f4a7c15u); }
        size_t operator()(const TurnedKey& k) const {
            return std::hash<const void*>()(std::get<0>(k)) ^ (size_t(std::get<1>(k)) * 0x9e3779b97f4a7c15u) ^
                   (size_t(std::get<2>(k)) * 0xc2b2ae3d27d4eb4fu);
        }
    };
    std::unordered_map<ArtKey, ArtEntry, KeyHash> arts_;
    std::unordered_map<TurnedKey, ArtEntry, KeyHash> turned_;
    std::unordered_map<std::string, TextEntry> texts_;
    // A placement: the source and the matrix without its whole-pixel translation.
    struct PlacedKey {
        const Raster* source;
        double a, b, c, d, fx, fy;
        bool operator==(const PlacedKey&) const = default;
    };
    struct PlacedHash {
        size_t operator()(const PlacedKey& k) const;
    };
    struct PlacedEntry {
        std::weak_ptr<const Raster> source;  // the key's address is that raster's while it lives
        RasterPtr raster;
        std::uint64_t used = 0;
        bool moving = false;
    };
    std::unordered_map<PlacedKey, PlacedEntry, PlacedHash> placed_;
    std::unordered_map<const Raster*, RasterPtr> held_;
    std::uint64_t frame_ = 0;
    double stageScale_ = 0;
    long made_ = 0;
    long turnedMade_ = 0;
    long placedMade_ = 0;
    long bytes_ = 0;
    std::uint64_t letGo_ = 0;
    long kindBytes_[kKinds] = {};
    long budget_ = kDefaultBudget;
    double dim_ = 1;
};

}  // namespace render
