#pragma once
// Shared pieces of the store tests: temporary directories, collected diagnostics,
// bit-exact value comparison and a table of typed sample values.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/store.h"

namespace store_test {

// A fresh directory under the system temp dir, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path db() const { return path_ / "stores.db"; }

private:
    std::filesystem::path path_;
};

// Diagnostics sink for a provider; lines are kept in order.
struct Lines {
    std::vector<std::string> lines;
    auto sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

// Same kind and same contents; reals compared by their bits (NaN payloads, -0.0).
bool sameValue(const platform::StoreValue& a, const platform::StoreValue& b);
std::string describe(const platform::StoreValue& v);

struct Sample {
    std::string key;
    platform::StoreValue value;
};
// Every kind, with the edge values of each (precision, signs, NULs, sizes).
std::vector<Sample> samples();

// Runs `body` as a user without privileges: in a child process that gives up root (and
// owns `dir` first) when the tests run as root, else right here. Its failures count.
void asUnprivileged(const std::filesystem::path& dir, const std::function<void()>& body);

// Names of the entries of `dir`, sorted.
std::vector<std::string> entries(const std::filesystem::path& dir);

}  // namespace store_test
