#pragma once
// Rasters of art and text, made once per (source, scale bucket) and kept while used.
// Buckets are quarter octaves around the stage scale, so unscaled art on the stage is
// rasterised at exactly the target's scale and scaled art at most 19% above it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "render/draw_list.h"
#include "scene/art.h"
#include "scene/symbol.h"

namespace render {

class RasterCache {
public:
    // Bucket for `pixelsPerUnit` and its raster scale; `extent` (local units) caps the size.
    static int bucketFor(double pixelsPerUnit, double stageScale, const scene::Rect& extent);
    static double bucketScale(int bucket, double stageScale);

    RasterPtr art(const scene::ArtPtr& art, int bucket, double stageScale);
    // The art's raster at `bucket` turned by `turn` of `turns` steps of a full circle
    // (clockwise on screen), resampled once from the upright one.
    RasterPtr turned(const scene::ArtPtr& art, int bucket, double stageScale, int turn, int turns);
    // Steps of a full turn that keep the rim of a raster of this size within about half a
    // pixel of the exact angle; 0 when the raster is too big to keep turned copies.
    static int turnsFor(const Raster& upright);
    RasterPtr text(const std::string& text, const scene::TextStyle& style, int bucket, double stageScale);
    // Stamps later lookups with `frame`; now and then drops rasters unused for `keepFrames`.
    void beginFrame(std::uint64_t frame, std::uint64_t keepFrames = 150);
    void clear();

    long rasterised() const { return made_; }  // rasters made so far, turned copies included
    long turnedCopies() const { return turnedMade_; }  // of those, turned copies of an upright one
    size_t size() const { return arts_.size() + turned_.size() + texts_.size(); }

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
    std::map<std::pair<const scene::Art*, int>, ArtEntry> arts_;
    std::map<std::tuple<const scene::Art*, int, int>, ArtEntry> turned_;
    std::unordered_map<std::string, TextEntry> texts_;
    std::uint64_t frame_ = 0;
    double stageScale_ = 0;
    long made_ = 0;
    long turnedMade_ = 0;
};

}  // namespace render
