#pragma once

#include <cstdint>

namespace console {

// A 24-bit linear congruential generator: the whole sequence follows from the
// start state and the values it is reseeded with.
class RandomSource {
public:
    static constexpr std::uint32_t startState = 0x50000;

    float nextUniform();
    void reseed(double value);

    // floor(nextUniform() * n), with the product formed exactly.
    int nextBelow(int n);

    std::uint32_t state() const { return state_; }
    void setState(std::uint32_t state) { state_ = state & 0xFFFFFFu; }

private:
    std::uint32_t state_ = startState;
};

}  // namespace console
