#pragma once
// UTF-8 <-> code points for the text converter.
#include <cstddef>
#include <string>
#include <string_view>

namespace com::zentrova::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Raw forms: `out` holds at least in.size() code points; returns how many were written.
std::size_t decodeTo(std::string_view in, char32_t* out);
// Bytes that encode() writes for these code points.
std::size_t encodedLength(std::u32string_view in);
// `out` holds at least encodedLength(in) bytes; returns the end of what was written.
char* encodeTo(std::u32string_view in, char* out);

// Each ill-formed sequence (the longest prefix of a valid sequence, or else one byte)
// becomes one U+FFFD, so every byte of the input is accounted for.
void decode(std::string_view in, std::u32string& out);
std::u32string decode(std::string_view in);

// Surrogates and values above U+10FFFF are written as U+FFFD.
void encode(std::u32string_view in, std::string& out);
std::string encode(std::u32string_view in);

}  // namespace com::zentrova::utf8
