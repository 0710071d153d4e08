#include "console/random_source.hpp"

#include <bit>
#include <cmath>

namespace console {

namespace {

constexpr std::uint32_t multiplier = 0xFD43FD;
constexpr std::uint32_t increment = 0xC39EC3;
constexpr std::uint32_t mask = 0xFFFFFF;
constexpr double modulus = 16777216.0;

}  // namespace

float RandomSource::nextUniform() {
    // The product fits 48 bits; only the low 24 are kept.
    const std::uint64_t next = std::uint64_t{state_} * multiplier + increment;
    state_ = static_cast<std::uint32_t>(next & mask);
    return static_cast<float>(static_cast<double>(state_) / modulus);
}

void RandomSource::reseed(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto high = static_cast<std::uint32_t>((bits >> 48) & 0xFFFF);
    const auto next = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
    const std::uint32_t word = high ^ next;
    state_ = (word << 8) | (state_ & 0xFF);
}

int RandomSource::nextBelow(int n) {
    // Formed in double precision: a single-precision product can round up
    // to the next whole number.
    const double product = static_cast<double>(nextUniform()) * n;
    return static_cast<int>(std::floor(product));
}

}  // namespace console
