// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real audio library without a device, a silent pull stream on it, and a port onto it that
// records every call (and can be told to refuse parameter reads) for the effects tests.
#include <gtest/gtest.h>

#include <QObject>
#include <cstring>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

#include "audio/AudioLibrary.h"
#include "effects/EffectsPort.h"

namespace nebrik::test {

struct PortCall {
    enum Kind { SetFX, RemoveFX, GetParameters, SetParameters } kind;
    audio::EffectType type;  // SetFX only
    audio::EffectHandle fx;  // the handle named or returned
    bool result;
};

class RecordingPort final : public EffectsPort {
public:
    explicit RecordingPort(audio::AudioLibrary& library) : real_(library) {}

    audio::EffectHandle channelSetFX(audio::StreamHandle stream, audio::EffectType type) override {
        const audio::EffectHandle fx = real_.channelSetFX(stream, type);
        calls.push_back({PortCall::SetFX, type, fx, fx != 0});
        return fx;
    }
    bool channelRemoveFX(audio::StreamHandle stream, audio::EffectHandle fx) override {
        const bool ok = real_.channelRemoveFX(stream, fx);
        calls.push_back({PortCall::RemoveFX, {}, fx, ok});
        return ok;
    }
    bool fxGetParameters(audio::EffectHandle fx, void* record) override {
        const bool ok = !refuseReads && real_.fxGetParameters(fx, record);
        calls.push_back({PortCall::GetParameters, {}, fx, ok});
        return ok;
    }
    bool fxSetParameters(audio::EffectHandle fx, const void* record) override {
        const bool ok = real_.fxSetParameters(fx, record);
        calls.push_back({PortCall::SetParameters, {}, fx, ok});
        return ok;
    }

    int count(PortCall::Kind kind) const {
        int n = 0;
        for (const PortCall& c : calls) n += c.kind == kind;
        return n;
    }

    std::vector<PortCall> calls;
    bool refuseReads = false;

private:
    AudioEffectsPort real_;
};

// Counts a signal's emissions and keeps the boolean argument of each (for wantedChanged).
struct SignalCount {
    int count = 0;
    std::vector<bool> flags;
};
template <typename Sender, typename Signal>
std::shared_ptr<SignalCount> countSignal(Sender* sender, Signal signal) {
    auto log = std::make_shared<SignalCount>();
    QObject::connect(sender, signal, sender, [log](auto... args) {
        ++log->count;
        ((void)args, ...);
        if constexpr (sizeof...(args) == 2) {
            const auto flag = std::get<1>(std::tuple<decltype(args)...>(args...));
            if constexpr (std::is_same_v<std::decay_t<decltype(flag)>, bool>)
                log->flags.push_back(flag);
        }
    });
    return log;
}

inline std::uint32_t silentStream(audio::StreamHandle, void* buffer, std::uint32_t bytes, void*) {
    std::memset(buffer, 0, bytes);
    return bytes;
}

// The library as the player has it, minus the device.
class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        audio::AudioLibrary::Options options;
        options.openDevice = false;
        ASSERT_TRUE(library.init(options)) << library.lastError();
    }
    audio::StreamHandle newStream() {
        stream = library.streamCreate(&silentStream, nullptr);
        return stream;
    }
    template <typename Record>
    Record parametersOf(audio::EffectHandle fx) {
        Record record{};
        EXPECT_TRUE(library.fxGetParameters(fx, &record));
        return record;
    }

    audio::AudioLibrary library;
    audio::StreamHandle stream = 0;
    RecordingPort port{library};
};

}  // namespace nebrik::test
