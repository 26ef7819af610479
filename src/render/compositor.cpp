#include "render/compositor.h"

#include <cairo.h>

#include <algorithm>

#include "render/backdrop.h"
#include "render/damage.h"
#include "render/dim.h"
#include "render/draw_list.h"
#include "render/layers.h"
#include "render/paint.h"
#include "render/raster.h"
#include "render/raster_cache.h"

namespace render {

struct Compositor::Impl {
    CompositorOptions opt;
    StageView view = StageView::fit(0, 0);
    std::unique_ptr<Raster> target;  // the frame
    RasterCache rasters;
    LayerCache layers;
    Backdrop backdrop;
    DrawList last;               // the last frame's draw list
    bool needFull = true;        // next frame redraws everything
    const scene::Element* lastRoot = nullptr;
    std::uint64_t lastRevision = 0;
    std::uint64_t frame = 0;
    CompositorStats stats;
    PaintPlan plan, wholePlan, clashPlan;
    std::vector<DrawItem> stack;  // the composited items before the backdrop, while it clashes
    DamageList clashing;          // the damage painted from them
    size_t wholeFrom = 0;      // changes from which whole frames cost less, as last found (0: none)
    void* external = nullptr;  // the caller's pixels the target draws into, if any

    void retarget(int width, int height, std::unique_ptr<Raster> t);


    DamageList frameOf(const scene::Element& root, bool full) {
        if (!target) return {};
        const bool idle = !full && !needFull && &root == lastRoot && scene::Element::globalRevision() == lastRevision;
        if (idle) {
            stats.damagedPixels = 0;
            return {};
        }
        ++frame;
        rasters.beginFrame(frame);
        DrawList list = buildDrawList(root, view, rasters, &last, opt.shifted);
        std::vector<PixelRect> changed;
        std::vector<DrawItem> comp =
            layers.compose(list, frame, {opt.layers, opt.layerAfterFrames, opt.layerMinItems, opt.loops}, changed, rasters);

        const PixelRect whole = view.target();
        const std::uint32_t night = darkenColour(opt.night, rasters.dim());
        stack.clear();
        backdrop.apply(comp, whole, night, {opt.backdrop, opt.layerAfterFrames, 2}, stack);
        const std::vector<PixelRect>& clashes = backdrop.clashes();
        full = full || needFull || !opt.damage;
        DamageList damage;
        const PaintPlan* chosen = &plan;
        size_t changes = 0;  // damaged rectangles before merging
        bool skipped = false;
        if (full) {
            damage = {whole};
        } else {
            std::vector<PixelRect> rects = diffItems(last.items, list.items);
            rects.insert(rects.end(), changed.begin(), changed.end());
            changes = rects.size();
            // While whole frames cost less than their damage, as many changes again are drawn
            // whole without merging and planning them (every eighth frame looks again).
            skipped = wholeFrom > 0 && opt.chooseByCost && changes >= wholeFrom && frame % 8 != 0;
            if (skipped) {
                damage = {whole};
                ++stats.fullByCost;
            } else {
                damage = mergeDamage(std::move(rects), whole);
            }
        }
        // Where the backdrop clashes with what moves, the rectangles are painted from the items
        // it stands for.
        clashing.clear();
        if (!clashes.empty()) {
            DamageList plain;
            for (const PixelRect& r : damage)
                (std::any_of(clashes.begin(), clashes.end(), [&](const PixelRect& c) { return c.intersects(r); })
                     ? clashing
                     : plain)
                    .push_back(r);
            damage = std::move(plain);
            planPaint(stack, clashing, whole, clashPlan);
        }
        planPaint(comp, damage, whole, plan);
        // Planned once: the whole target's plan is made only when it costs less, merging and
        // planning the damage counted in (the frames drawn whole after it pay neither), and
        // showing what is drawn.
        if (!full && !skipped) {
            wholeFrom = 0;
            long area = 0;
            for (const auto& r : damage) area += r.area();
            if (opt.chooseByCost && damage.size() > 1 && clashing.empty() &&
                plan.cost + mergeCost(changes) + presentCost(area) > wholeCost(comp, whole) + presentCost(whole.area())) {
                planPaint(comp, {whole}, whole, wholePlan);
                damage = {whole};
                chosen = &wholePlan;
                ++stats.fullByCost;
                wholeFrom = changes;
            }
        }

        if (!damage.empty()) paintPlan(*target, comp, *chosen, night);
        if (!clashing.empty()) paintPlan(*target, stack, clashPlan, night);
        if (!damage.empty() || !clashing.empty()) ++stats.frames;
        damage.insert(damage.end(), clashing.begin(), clashing.end());

        stats.items = static_cast<long>(list.items.size());
        stats.composited = static_cast<long>(comp.size());
        stats.layers = layers.inUse();
        stats.layersBuilt = layers.built();
        stats.loopFrames = layers.loopFrames();
        stats.loopFramesBuilt = layers.loopFramesBuilt();
        stats.backdropDepth = backdrop.depth();
        stats.backdropsBuilt = backdrop.built();
        stats.rasterised = rasters.rasterised();
        stats.turnedCopies = rasters.turnedCopies();
        stats.placedCopies = rasters.placedCopies();
        stats.rasterBytes = rasters.bytes();
        stats.turnedBytes = rasters.bytesOf(RasterCache::kTurned);
        stats.placedBytes = rasters.bytesOf(RasterCache::kPlaced);
        stats.loopBytes = rasters.bytesOf(RasterCache::kHeld);
        stats.backdropBytes = backdrop.bytes();
        stats.damagedPixels = 0;
        for (const auto& r : damage) stats.damagedPixels += r.area();
        last = std::move(list);
        lastRoot = &root;
        lastRevision = scene::Element::globalRevision();
        needFull = false;
        return damage;
    }
};

Compositor::Compositor(CompositorOptions options) : impl_(std::make_unique<Impl>()) { impl_->opt = options; }
Compositor::~Compositor() = default;

void Compositor::setTarget(int width, int height) {
    // Both overloads return early only for the same size and the same kind of pixels, so calling
    // them every frame keeps the picture and the caches.
    if (width == impl_->view.width && height == impl_->view.height && impl_->target && !impl_->external) return;
    impl_->external = nullptr;
    impl_->retarget(width, height, width > 0 && height > 0 ? std::make_unique<Raster>(width, height) : nullptr);
}

void Compositor::setTarget(int width, int height, void* pixels, int stride) {
    if (width == impl_->view.width && height == impl_->view.height && impl_->target && impl_->external == pixels) return;
    impl_->external = pixels;
    impl_->retarget(width, height,
                    width > 0 && height > 0 && pixels ? std::make_unique<Raster>(width, height, pixels, stride) : nullptr);
}

void Compositor::Impl::retarget(int width, int height, std::unique_ptr<Raster> t) {
    view = StageView::fit(width, height);
    target = std::move(t);
    // The scene's rasters grow with the target's area. A night in the window keeps about six
    // screens of them (art, turned and placed copies); eight leave room without letting the
    // heap grow past that over the hours (a small target has room for a deep stack of veils).
    rasters.setBudget(std::max(24L << 20, 8L * width * height * 4));
    last = {};
    layers.clear();
    backdrop.clear();
    needFull = true;
}

const StageView& Compositor::view() const { return impl_->view; }

void Compositor::setOptions(const CompositorOptions& o) {
    impl_->opt = o;
    // Layers and backdrop were made under the old options, the night colour among them. The last
    // draw list stays, since building it does not depend on the options.
    impl_->layers.clear();
    impl_->backdrop.clear();
    impl_->needFull = true;
}

const CompositorOptions& Compositor::options() const { return impl_->opt; }

void Compositor::setBrightness(double factor) {
    factor = std::clamp(factor, 0.0, 1.0);
    if (factor == impl_->rasters.dim()) return;
    impl_->rasters.setDim(factor);
    impl_->last = {};  // its items hold rasters of the old brightness
    impl_->layers.clear();
    impl_->backdrop.clear();
    impl_->needFull = true;
}

double Compositor::brightness() const { return impl_->rasters.dim(); }

DamageList Compositor::render(const scene::Element& root) { return impl_->frameOf(root, false); }
DamageList Compositor::renderFull(const scene::Element& root) { return impl_->frameOf(root, true); }

Image Compositor::image() const { return impl_->target ? impl_->target->image() : Image{}; }

bool Compositor::writePng(const std::string& path) const {
    if (!impl_->target) return false;
    return cairo_surface_write_to_png(impl_->target->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

const DrawList& Compositor::drawList() const { return impl_->last; }

std::string Compositor::dump(const scene::Element& root) {
    return dumpDrawList(buildDrawList(root, impl_->view, impl_->rasters, nullptr, impl_->opt.shifted), root);
}

const CompositorStats& Compositor::stats() const { return impl_->stats; }

}  // namespace render
