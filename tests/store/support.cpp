/*
 * Supplies typed values that are easy to damage in storage, and the means to check them. A caller
 * writes each pair from samples() to a store, reads it back and hands both values to sameValue().
 * TempDir and entries() handle the directory around the database.
 */
#include "support.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace store_test {
namespace fs = std::filesystem;
using namespace platform;

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "lullora-store-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so it needs a writable string, and tmpl holds
    // the real path only afterwards.
    if (!::mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A directory without owner permissions can't be emptied, so they are added back first. Errors
    // go to ec to keep the destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

bool sameValue(const StoreValue& a, const StoreValue& b) {
    if (a.index() != b.index()) return false;
    // With == a NaN would differ from itself and -0.0 would equal 0.0. The index check above keeps
    // std::get<double>(b) from throwing.
    if (auto* x = std::get_if<double>(&a))
        return std::bit_cast<std::uint64_t>(*x) == std::bit_cast<std::uint64_t>(std::get<double>(b));
    return a == b;
}

std::string describe(const StoreValue& v) {
    std::ostringstream out;
    // The case numbers follow the order of the variant's alternatives; std::get throws if they
    // disagree.
    switch (v.index()) {
        case 0: out << "real bits 0x" << std::hex << std::bit_cast<std::uint64_t>(std::get<double>(v)); break;
        case 1: out << "bool " << std::get<bool>(v); break;
        case 2: out << "text of " << std::get<std::string>(v).size() << " bytes"; break;
        case 3: out << "int list of " << std::get<IntList>(v).size(); break;
        case 4: out << "text map of " << std::get<TextMap>(v).size(); break;
    }
    return out.str();
}

std::vector<Sample> samples() {
    using L = std::numeric_limits<double>;
    using I = std::numeric_limits<std::int64_t>;
    // The explicit length keeps the bytes after the NUL.
    const std::string nul("a\0b", 3);
    return {
        {"musicVol", 0.1 + 0.2},
        {"third", 1.0 / 3.0},
        {"denormal", L::denorm_min()},
        {"negDenormal", -L::denorm_min() * 3},
        {"negZero", -0.0},
        {"max", L::max()},
        {"lowest", L::lowest()},
        {"minNormal", L::min()},
        {"inf", L::infinity()},
        {"negInf", -L::infinity()},
        {"nanPayload", std::bit_cast<double>(std::uint64_t{0x7ff80000deadbeefULL})},
        {"noticeReadState", true},
        {"off", false},
        {"emptyText", std::string()},
        {"text", std::string("night sky")},
        {"textNul", nul},
        {"textArabic", std::string("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7")},
        {"textNotUtf8", std::string("\xff\xfe\x80")},
        {"textLong", std::string(100000, 'z')},
        {"emptyList", IntList{}},
        {"rewardStartDate", IntList{2026, 12, 23, 7, 15, 0}},
        {"extremes", IntList{I::min(), -1, 0, 1, I::max()}},
        {"emptyMap", TextMap{}},
        {"emptyKeyMap", TextMap{{"", ""}}},
        {"map", TextMap{{"unicodetemp", "cache"}, {nul, nul}, {"len", std::string("\x04\0\0\0", 4)}}},
        {"", std::string("empty key")},
        {nul, 42.5},
        {"'; DROP TABLE store_values; --", true},
    };
}

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    // With ec, a directory that can't be opened gives an empty list.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace store_test
