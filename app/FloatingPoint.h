// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The floating-point environment for the whole run: every exception masked, rounding to
// nearest. The environment in force before is put back when the guard goes.
#include <cfenv>

namespace nebrik {

class FloatingPointGuard {
public:
    FloatingPointGuard();
    ~FloatingPointGuard();
    FloatingPointGuard(const FloatingPointGuard&) = delete;
    FloatingPointGuard& operator=(const FloatingPointGuard&) = delete;

private:
    std::fenv_t saved_{};
};

}  // namespace nebrik
