#pragma once
// A reproducible mixed Arabic / Persian / Latin / digit text of about the given size.
#include <cstddef>
#include <string>
#include <vector>

namespace arabic_bench {

// Lines of 40 to 200 bytes, each ending in a line feed.
std::vector<std::string> makeCorpusLines(std::size_t bytes, unsigned seed = 2024);

}  // namespace arabic_bench
