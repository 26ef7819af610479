#pragma once
// The symbol library of a loaded asset: definitions by name and new instances of them.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/symbol.h"

namespace scene {

class Library : public std::enable_shared_from_this<Library> {
public:
    static std::shared_ptr<Library> create() { return std::shared_ptr<Library>(new Library()); }

    void add(SymbolDef def);
    const SymbolDef* find(const std::string& name) const;
    std::vector<std::string> names() const;
    // The root symbol of the asset.
    void setRoot(std::string name) { root_ = std::move(name); }
    const std::string& rootName() const { return root_; }

    // A fresh instance of any symbol (nullptr for an unknown name). Clips start at
    // frame 1 with their frame-1 action run and, unless the symbol says otherwise, playing.
    ElementPtr instantiate(const std::string& name) const;
    // A fresh instance of an exported symbol; nullptr when the name is not exported.
    ElementPtr createExported(const std::string& name) const;

private:
    Library() = default;
    friend class Clip;
    ElementPtr build(const std::string& name) const;
    std::map<std::string, SymbolPtr> symbols_;
    std::string root_;
};

}  // namespace scene
