#pragma once
// Layout of the compiled scene asset `main`.
//
//   header (20 bytes): magic "LLSCENE\0", u32 version, u32 payload length, u32 CRC-32 of payload
//   payload: sections, each u32 tag, u32 length, then `length` bytes
//     'ROOT' root symbol name
//     'ARTS' u32 count, drawings (id, svg, bounds, hit mask)
//     'SNDS' u32 count, sounds (id, format, bytes)
//     'SYMS' u32 count, symbols (see encode.cpp)
// Integers are little-endian; reals are IEEE-754 doubles; strings are u32 length + UTF-8 bytes.
// Every section appears exactly once, in this order.
#include <cstddef>
#include <cstdint>

namespace asset::format {

inline constexpr char kMagic[8] = {'L', 'L', 'S', 'C', 'E', 'N', 'E', '\0'};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 20;

constexpr std::uint32_t tag(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}
inline constexpr std::uint32_t kRoot = tag('R', 'O', 'O', 'T');
inline constexpr std::uint32_t kArts = tag('A', 'R', 'T', 'S');
inline constexpr std::uint32_t kSounds = tag('S', 'N', 'D', 'S');
inline constexpr std::uint32_t kSymbols = tag('S', 'Y', 'M', 'S');

// Limits that keep a damaged or hostile asset from asking for absurd work.
inline constexpr std::uint32_t kMaxFrames = 100000;
inline constexpr std::uint32_t kMaxMaskSide = 1024;
inline constexpr int kMaxNesting = 64;
inline constexpr std::uint64_t kMaxInstancesPerSymbol = 1u << 20;
inline constexpr std::uint64_t kMaxFileSize = 512u << 20;
// Reals a scene can use (the stage is 480 x 853 units); beyond them a scene is damaged.
inline constexpr double kMaxCoordinate = 1e5;  // positions and sizes, in units
inline constexpr double kMaxScale = 100;       // keyframe scale, either sign
inline constexpr double kMaxRotation = 1e5;    // degrees
inline constexpr double kMaxAlpha = 100;       // drawn clamped to 0..1
inline constexpr double kMaxEase = 100;

std::uint32_t crc32(const std::uint8_t* data, std::size_t n);

}  // namespace asset::format
