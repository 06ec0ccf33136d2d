// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// POKEY's polynomial counters as bit sequences. On the chip they are shift registers that all
// step once per machine cycle, whatever the audio channels do; a channel only samples them when
// its divider underflows. So a counter's state is a pure function of the cycles since the
// counters last left reset, and one pass over each sequence, kept in a table, replaces the
// stepping: the bit at cycle c is table[(c - start) % length].
//
// Lengths 15, 31, 511 and 131,071 (the maximal-length sequences of 4, 5, 9 and 17-bit
// registers). The 4-bit sequence matches the pattern Plogue recorded from a real chip clocked
// slowly (000011101100101); every register leaves reset with all its bits at one.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nebrik::atari {

class PokeyPolynomials {
public:
    enum class Kind { Poly4, Poly5, Poly9, Poly17 };

    // Built once, on first use (the chip asks for it at construction, never while rendering).
    static const PokeyPolynomials& instance();

    static constexpr std::uint32_t length(Kind kind) {
        switch (kind) {
            case Kind::Poly4:
                return 15;
            case Kind::Poly5:
                return 31;
            case Kind::Poly9:
                return 511;
            case Kind::Poly17:
                return 131071;
        }
        return 1;
    }

    // The counter's output bit `steps` cycles after it left reset.
    std::uint8_t bit(Kind kind, std::uint64_t steps) const {
        return sequence(kind)[static_cast<std::size_t>(index(kind, steps))];
    }

    // Where in its sequence the counter stands `steps` cycles after reset. The lengths are
    // constants here so that each remainder compiles to a multiplication: a division would be
    // the slowest instruction of a channel's underflow.
    static constexpr std::uint64_t index(Kind kind, std::uint64_t steps) {
        switch (kind) {
            case Kind::Poly4:
                return steps % length(Kind::Poly4);
            case Kind::Poly5:
                return steps % length(Kind::Poly5);
            case Kind::Poly9:
                return steps % length(Kind::Poly9);
            case Kind::Poly17:
                break;
        }
        return steps % length(Kind::Poly17);
    }

    // The eight bits RANDOM shows `steps` cycles after reset, from the 9 or 17-bit register:
    // the register's low byte, so reads one cycle apart see the byte shifted by one bit.
    std::uint8_t randomByte(Kind kind, std::uint64_t steps) const;

    const std::vector<std::uint8_t>& sequence(Kind kind) const {
        switch (kind) {
            case Kind::Poly4:
                return poly4_;
            case Kind::Poly5:
                return poly5_;
            case Kind::Poly9:
                return poly9_;
            case Kind::Poly17:
                break;
        }
        return poly17_;
    }

private:
    PokeyPolynomials();

    std::vector<std::uint8_t> poly4_;
    std::vector<std::uint8_t> poly5_;
    std::vector<std::uint8_t> poly9_;
    std::vector<std::uint8_t> poly17_;
};

}  // namespace nebrik::atari
