/*
 * Keeps symbol definitions by name as shared immutable objects and turns them into elements;
 * creation goes through one builder, and starting a clip is a separate step after it.
 */
#include "scene/library.h"

#include "scene/clip.h"
#include "scene/text_field.h"

namespace scene {

void Library::add(SymbolDef def) {
    // The name is copied first because the assignment below moves def before the map key is
    // evaluated.
    std::string n = def.name;
    def.steps = Clip::stepsOf(def);
    symbols_[n] = std::make_shared<const SymbolDef>(std::move(def));
}

// The raw pointer is borrowed from the map: adding the same name again replaces the definition
// behind it.
const SymbolDef* Library::find(const std::string& name) const {
    auto it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : it->second.get();
}

std::vector<std::string> Library::names() const {
    std::vector<std::string> v;
    for (auto& [n, d] : symbols_) v.push_back(n);
    return v;
}

ElementPtr Library::build(const std::string& name) const {
    auto it = symbols_.find(name);
    if (it == symbols_.end()) return nullptr;
    const SymbolPtr& def = it->second;
    if (def->kind == SymbolKind::Text) {
        auto t = std::make_shared<TextField>(def->style, def->text);
        t->setInteractive(false);
        return t;
    }
    return std::make_shared<Clip>(def, shared_from_this());
}

ElementPtr Library::instantiate(const std::string& name) const {
    ElementPtr e = build(name);
    if (Clip* c = e ? e->asClip() : nullptr) c->start();
    return e;
}

ElementPtr Library::createExported(const std::string& name) const {
    const SymbolDef* d = find(name);
    if (!d || !d->exported) return nullptr;
    return instantiate(name);
}

}  // namespace scene
