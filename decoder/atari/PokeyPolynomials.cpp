// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder/atari/PokeyPolynomials.h"

namespace nebrik::atari {

namespace {

// A Fibonacci shift register of `bits` bits: the output is bit 0, the new top bit is bit 0
// xor bit `tap`. With the taps below every register runs through all its non-zero states.
std::vector<std::uint8_t> shiftRegisterSequence(int bits, int tap, bool inverted) {
    const std::uint32_t length = (1u << bits) - 1;
    std::uint32_t state = length;  // all ones, as after reset
    std::vector<std::uint8_t> out(length);
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint32_t low = state & 1u;
        out[i] = static_cast<std::uint8_t>(inverted ? low ^ 1u : low);
        const std::uint32_t feedback = low ^ ((state >> tap) & 1u);
        state = (state >> 1) | (feedback << (bits - 1));
    }
    return out;
}

}  // namespace

PokeyPolynomials::PokeyPolynomials()
    // The 4-bit register's recorded pattern is the complement of this register's output;
    // for the others only the length and the randomness are known, so they are left as is.
    : poly4_(shiftRegisterSequence(4, 1, true)),
      poly5_(shiftRegisterSequence(5, 2, false)),
      poly9_(shiftRegisterSequence(9, 4, false)),
      poly17_(shiftRegisterSequence(17, 5, false)) {}

const PokeyPolynomials& PokeyPolynomials::instance() {
    static const PokeyPolynomials polynomials;
    return polynomials;
}

std::uint8_t PokeyPolynomials::randomByte(Kind kind, std::uint64_t steps) const {
    const auto& seq = sequence(kind);
    const std::size_t size = seq.size();
    std::size_t index = static_cast<std::size_t>(steps % size);
    std::uint8_t value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        value = static_cast<std::uint8_t>(value | (seq[index] << bit));
        index = index + 1 == size ? 0 : index + 1;
    }
    return value;
}

}  // namespace nebrik::atari
