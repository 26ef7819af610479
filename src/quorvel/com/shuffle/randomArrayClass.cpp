/*
 * Builds a random ordering by drawing positions and rejecting repeats, so the number of draws
 * varies while the result is as long as the input.
 */
#include "quorvel/com/shuffle/randomArrayClass.h"

#include <cmath>

#include "platform/random.h"

namespace quorvel::com::shuffle {

std::vector<int> randomArrayClass::Frandom(const std::vector<int>& list) {
    const int n = static_cast<int>(list.size());
    std::vector<int> out;
    if (n == 0) return out;
    // Marks positions, not values, so equal entries in the list all reach the result.
    std::vector<bool> drawn(static_cast<size_t>(n), false);
    out.reserve(list.size());
    while (static_cast<int>(out.size()) < n) {
        int i = static_cast<int>(std::floor(platform::rand01() * n));
        // Keeps the index in range at the upper edge: a draw of exactly 1 with n = 5 gives 5,
        // which becomes 4.
        if (i >= n) i = n - 1;
        if (drawn[static_cast<size_t>(i)]) continue;
        drawn[static_cast<size_t>(i)] = true;
        out.push_back(list[static_cast<size_t>(i)]);
    }
    return out;
}

}  // namespace quorvel::com::shuffle
