// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FloatingPoint.h"

namespace nebrik {

FloatingPointGuard::FloatingPointGuard() {
    std::fegetenv(&saved_);
    // Masks all exceptions (x87 and SSE alike on x86) so no arithmetic ever traps.
    std::fenv_t masked{};
    std::feholdexcept(&masked);
    std::fesetround(FE_TONEAREST);
}

FloatingPointGuard::~FloatingPointGuard() { std::fesetenv(&saved_); }

}  // namespace nebrik
