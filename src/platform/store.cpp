/*
 * Keeps named stores in memory and hands out the provider that the rest of the program reaches
 * through stores(). Every store counts its flushes in its provider's counter through a pointer, so
 * a store must not be used after that provider is gone.
 */
#include "platform/store.h"

namespace platform {

class MemoryStoreProvider::Store : public LocalStore {
public:
    Store(std::string name, int* flushes) : name_(std::move(name)), flushes_(flushes) {}
    const std::string& name() const override { return name_; }
    std::optional<StoreValue> read(const std::string& key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    void write(const std::string& key, StoreValue value) override { values_[key] = std::move(value); }
    bool flush() override {
        ++*flushes_;
        return true;
    }

private:
    std::string name_;
    std::map<std::string, StoreValue> values_;
    int* flushes_;
};

MemoryStoreProvider::MemoryStoreProvider() = default;
MemoryStoreProvider::~MemoryStoreProvider() = default;

LocalStore& MemoryStoreProvider::open(const std::string& name) {
    // A new name gets an empty slot, filled once below. The map holds stores by pointer, so
    // references handed out earlier stay valid as more are opened.
    auto& slot = stores_[name];
    if (!slot) slot = std::make_unique<Store>(name, &flushes_);
    return *slot;
}

namespace {
StoreProvider* g_provider = nullptr;
}

StoreProvider& stores() {
    // Built on first use and kept while another provider is installed, so its values are there
    // again after setStores(nullptr).
    static MemoryStoreProvider fallback;
    return g_provider ? *g_provider : fallback;
}

void setStores(StoreProvider* provider) { g_provider = provider; }

}  // namespace platform
