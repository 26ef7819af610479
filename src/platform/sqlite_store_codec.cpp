/*
 * Turns a store value into a kind code plus bytes, and back. encode() picks the code from the type
 * the variant holds and decode() picks the parser from the code, so the two must change together.
 * Numbers pass through the fixed-width helpers, while a text map is a run of length-prefixed keys
 * and values that Reader walks. The bytes alone don't tell their type.
 */
#include "platform/sqlite_store_codec.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace platform::store_codec {
namespace {

// Integers are kept little-endian whatever the device, so a file moves between devices.
void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::uint64_t getU64(const unsigned char* p) {
    std::uint64_t v = 0;
    // Starts from the highest byte and shifts it up, undoing putU64: bytes 2c 01 followed by six
    // zeros give 0x12c, or 300.
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

std::uint32_t getU32(const unsigned char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Reads length-prefixed strings off a blob; fails on any overrun.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : p_(data), left_(size) {}
    bool done() const { return left_ == 0; }
    bool text(std::string& out) {
        if (left_ < 4) return false;
        std::uint32_t n = getU32(p_);
        p_ += 4;
        left_ -= 4;
        // The prefix's own 4 bytes are already taken off, so with 10 bytes left at the start and a
        // length of 7, only 6 remain and the read fails.
        if (n > left_) return false;
        out.assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        left_ -= n;
        return true;
    }

private:
    const unsigned char* p_;
    std::size_t left_;
};

}  // namespace

Encoded encode(const StoreValue& value) {
    Encoded e;
    if (auto* d = std::get_if<double>(&value)) {
        e.kind = kReal;
        // The bit pattern is kept as it is, so negative zero and NaN payloads survive storage,
        // which a decimal text form could lose.
        putU64(e.bytes, std::bit_cast<std::uint64_t>(*d));
    } else if (auto* b = std::get_if<bool>(&value)) {
        e.kind = kBool;
        e.bytes.push_back(*b ? 1 : 0);
    } else if (auto* s = std::get_if<std::string>(&value)) {
        e.kind = kText;
        e.bytes = *s;
    } else if (auto* list = std::get_if<IntList>(&value)) {
        e.kind = kIntList;
        e.bytes.reserve(list->size() * 8);
        for (std::int64_t v : *list) putU64(e.bytes, static_cast<std::uint64_t>(v));
    } else if (auto* map = std::get_if<TextMap>(&value)) {
        e.kind = kTextMap;
        for (const auto& [k, v] : *map) {
            putU32(e.bytes, static_cast<std::uint32_t>(k.size()));
            e.bytes += k;
            putU32(e.bytes, static_cast<std::uint32_t>(v.size()));
            e.bytes += v;
        }
    }
    return e;
}

std::optional<StoreValue> decode(int kind, const unsigned char* data, std::size_t size) {
    // SQLite returns a null pointer for an empty blob, so null is refused only when the size
    // claims bytes; empty text, lists and maps still decode.
    if (size > 0 && data == nullptr) return std::nullopt;
    switch (kind) {
        case kReal:
            if (size != 8) return std::nullopt;
            return StoreValue(std::bit_cast<double>(getU64(data)));
        case kBool:
            if (size != 1 || data[0] > 1) return std::nullopt;
            return StoreValue(data[0] == 1);
        case kText:
            return StoreValue(std::string(reinterpret_cast<const char*>(data), size));
        case kIntList: {
            // Eight bytes per integer: 24 bytes make a list of 3, while 20 bytes are refused
            // whole.
            if (size % 8 != 0) return std::nullopt;
            IntList list(size / 8);
            for (std::size_t i = 0; i < list.size(); ++i)
                list[i] = static_cast<std::int64_t>(getU64(data + 8 * i));
            return StoreValue(std::move(list));
        }
        case kTextMap: {
            TextMap map;
            Reader r(data, size);
            while (!r.done()) {
                std::string k, v;
                // A key whose value is cut off rejects the whole map, not just the last pair.
                if (!r.text(k) || !r.text(v)) return std::nullopt;
                // Keys in a map are unique, so a repeated one cannot come from encode() and marks
                // the blob as malformed.
                if (!map.emplace(std::move(k), std::move(v)).second) return std::nullopt;
            }
            return StoreValue(std::move(map));
        }
        default:
            return std::nullopt;
    }
}

}  // namespace platform::store_codec
