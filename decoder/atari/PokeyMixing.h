// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// POKEY's analogue output for the sum of the volumes of the channels whose output bit is one.
// The four channel outputs share one output transistor and do not add linearly: the level
// rises almost in proportion up to a sum of about 15 and then flattens, so two channels at
// volume 15 give about 1.5 times one, and all four about 1.6 times.
//
// Source: recordings of real machines. For sums 0-30 the points measured from recordings made
// for the Atari800 emulator's developers (AtariAge thread "Implementation of Pokey 2-tone-filter
// in emulation?", 2008), which that emulator mixes with; above 30 the shape of the saturating
// curve Mark Watson published with his FPGA POKEY (2013, from a real chip), scaled to meet the
// first at 30. Both agree with the description in the Altirra Hardware Reference Manual. The
// table below keeps one anchor every 5 levels, normalised to 1 at 60; a monotone cubic through
// them stays within 0.0015 (of full scale) of every published point.
#include <array>

namespace nebrik::atari {

class PokeyMixing {
public:
    static constexpr int kMaxSum = 60;

    using Levels = std::array<float, kMaxSum + 1>;

    // Output for each volume sum 0-60, from 0 (all channels low) to 1 (all four at 15 and
    // high). Built on first use; keep a copy rather than calling this while rendering.
    static const Levels& levels();
};

}  // namespace nebrik::atari
