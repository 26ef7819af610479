#pragma once
// Checks on a drawing's SVG made before it is rasterised (svg_check.cpp).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace asset {

namespace svg_limits {
inline constexpr std::size_t kMaxBytes = 1u << 20;
inline constexpr std::size_t kMaxElements = 4096;
inline constexpr std::size_t kMaxDepth = 32;
inline constexpr std::uint64_t kMaxDrawn = 16384;  // elements drawn, references followed
inline constexpr double kMaxNumber = 1e6;          // any number in an attribute
}  // namespace svg_limits

// "" when the SVG keeps to the limits, else what is wrong with it, in a few words.
std::string checkSvg(std::string_view svg);

}  // namespace asset
