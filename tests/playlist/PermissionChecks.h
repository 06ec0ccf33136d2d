// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tests run as root here, and root reads and writes through any file mode. While an
// `OwnPermissionChecks` lives, the calling thread (and threads it starts) lacks the two
// capabilities that bypass file modes, so a folder of mode 0 is unreadable and a read-only
// folder cannot lose its files, as for any user. Linux capabilities are per thread; the
// permitted set is kept, so the destructor can raise them again.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace nebrik::test {

class OwnPermissionChecks {
public:
    OwnPermissionChecks() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        constexpr unsigned bypass = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        lowered[0].effective &= ~bypass;
        active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~OwnPermissionChecks() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }
    OwnPermissionChecks(const OwnPermissionChecks&) = delete;
    OwnPermissionChecks& operator=(const OwnPermissionChecks&) = delete;

    // Whether file modes now hold for this thread (always so for a user other than root).
    bool holding() const { return ::geteuid() != 0 || active_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

}  // namespace nebrik::test
