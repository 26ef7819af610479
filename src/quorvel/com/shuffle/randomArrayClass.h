#pragma once
// Shuffles a list: every ordering equally likely; the argument stays as it is.
#include <vector>

namespace quorvel::com::shuffle {

class randomArrayClass {
public:
    // Draws indices uniformly, keeping each first draw, until all are drawn.
    static std::vector<int> Frandom(const std::vector<int>& list);
};

}  // namespace quorvel::com::shuffle
