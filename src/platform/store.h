#pragma once
// Local stores: named persistent key-value stores with an explicit flush.
// Opening the same name twice in one run yields the same store. A missing key
// reads as absent (std::nullopt). Nothing is written to the device until flush().
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

using IntList = std::vector<std::int64_t>;
using TextMap = std::map<std::string, std::string>;
// The value kinds a store can hold.
using StoreValue = std::variant<double, bool, std::string, IntList, TextMap>;

class LocalStore {
public:
    virtual ~LocalStore() = default;
    virtual const std::string& name() const = 0;
    virtual std::optional<StoreValue> read(const std::string& key) const = 0;
    virtual void write(const std::string& key, StoreValue value) = 0;
    // Writes the store to the device at once. Returns false when the device refused;
    // the values stay in memory either way.
    virtual bool flush() = 0;
};

class StoreProvider {
public:
    virtual ~StoreProvider() = default;
    virtual LocalStore& open(const std::string& name) = 0;
};

// Memory-only stores, for tests and as the fallback when no device store is set.
class MemoryStoreProvider : public StoreProvider {
public:
    MemoryStoreProvider();
    ~MemoryStoreProvider() override;
    LocalStore& open(const std::string& name) override;
    // Number of flushes over all stores (tests check write-then-flush).
    int flushCount() const { return flushes_; }

private:
    class Store;
    std::map<std::string, std::unique_ptr<Store>> stores_;
    int flushes_ = 0;
};

// The store provider the app uses. Defaults to a process-wide MemoryStoreProvider.
StoreProvider& stores();
// Installs the provider (the desktop or headless backend); nullptr restores the default.
void setStores(StoreProvider* provider);

// Typed reads: absent when the key is missing or holds another kind.
template <class T>
std::optional<T> readAs(const LocalStore& s, const std::string& key) {
    auto v = s.read(key);
    if (!v) return std::nullopt;
    if (auto* p = std::get_if<T>(&*v)) return *p;
    return std::nullopt;
}

}  // namespace platform
