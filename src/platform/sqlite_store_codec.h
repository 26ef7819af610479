#pragma once
// Byte encoding of store values for the database: a kind code and a blob.
// Decoding checks every length; anything malformed decodes as absent.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/store.h"

namespace platform::store_codec {

enum Kind : int { kReal = 1, kBool = 2, kText = 3, kIntList = 4, kTextMap = 5 };

struct Encoded {
    int kind = 0;
    std::string bytes;
};

Encoded encode(const StoreValue& value);
std::optional<StoreValue> decode(int kind, const unsigned char* data, std::size_t size);

}  // namespace platform::store_codec
