// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for the decoder tests: rendering into buffers, measuring pitch and level, building
// SAP files byte by byte and keeping them in a private temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "decoder/SapLibrary.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace nebrik::test {

constexpr int kRateHz = 44100;

using Pcm = std::vector<std::int16_t>;  // interleaved stereo

inline Pcm render(SapLibrary& library, double seconds, std::int32_t framesPerCall = 1024) {
    const auto frames = static_cast<std::int32_t>(seconds * kRateHz);
    Pcm pcm(static_cast<std::size_t>(frames) * 2);
    for (std::int32_t done = 0; done < frames; done += framesPerCall) {
        const std::int32_t n = std::min(framesPerCall, frames - done);
        library.sapRenderBuffer(pcm.data() + static_cast<std::size_t>(done) * 2, n);
    }
    return pcm;
}

enum class Channel { kLeft, kRight, kMix };

inline std::vector<double> channel(const Pcm& pcm, Channel which, double fromS = 0,
                                   double toS = 1e9) {
    const std::size_t frames = pcm.size() / 2;
    const std::size_t first = std::min(frames, static_cast<std::size_t>(fromS * kRateHz));
    const std::size_t last = std::min(frames, static_cast<std::size_t>(toS * kRateHz));
    std::vector<double> out;
    for (std::size_t i = first; i < last; ++i) {
        const double left = pcm[2 * i];
        const double right = pcm[2 * i + 1];
        out.push_back(which == Channel::kLeft    ? left
                      : which == Channel::kRight ? right
                                                 : (left + right) / 2);
    }
    return out;
}

inline double rms(const std::vector<double>& samples) {
    double sum = 0;
    for (double s : samples) sum += s * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

inline double peakAbs(const std::vector<double>& samples) {
    double peak = 0;
    for (double s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

inline std::vector<double> hannWindowed(const std::vector<double>& samples) {
    std::vector<double> out(samples.size());
    const double n = static_cast<double>(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        out[i] = samples[i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / n));
    }
    return out;
}

// Level of one frequency in windowed samples (Goertzel); scanning it over a range finds the
// peak of the spectrum without an FFT library.
inline double levelAt(const std::vector<double>& windowed, double hz) {
    const double coeff = 2 * std::cos(2 * std::numbers::pi * hz / kRateHz);
    double s1 = 0, s2 = 0;
    for (double x : windowed) {
        const double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2));
}

inline double dominantHz(const std::vector<double>& samples, double fromHz = 200,
                         double toHz = 1200, double stepHz = 4) {
    const std::vector<double> windowed = hannWindowed(samples);
    double best = fromHz, bestLevel = -1;
    for (double hz = fromHz; hz <= toHz; hz += stepHz) {
        const double level = levelAt(windowed, hz);
        if (level > bestLevel) {
            bestLevel = level;
            best = hz;
        }
    }
    return best;
}

// A SAP file put together by hand: header lines, then binary blocks.
struct SapBytes {
    std::string eol = "\r\n";
    std::vector<std::string> lines;
    std::vector<std::uint8_t> binary;

    SapBytes& line(const std::string& text) {
        lines.push_back(text);
        return *this;
    }
    // A block at `start` holding `data`; `missing` bytes are cut off the end of the file.
    SapBytes& block(std::uint16_t start, const std::vector<std::uint8_t>& data,
                    std::size_t missing = 0) {
        const auto end = static_cast<std::uint16_t>(start + data.size() - 1);
        for (std::uint16_t v : {start, end}) {
            binary.push_back(static_cast<std::uint8_t>(v & 0xFF));
            binary.push_back(static_cast<std::uint8_t>(v >> 8));
        }
        binary.insert(binary.end(), data.begin(), data.end() - static_cast<long>(missing));
        return *this;
    }
    std::vector<std::uint8_t> bytes() const {
        std::string text = "SAP" + eol;
        for (const auto& l : lines) text += l + eol;
        std::vector<std::uint8_t> out(text.begin(), text.end());
        out.push_back(0xFF);
        out.push_back(0xFF);
        out.insert(out.end(), binary.begin(), binary.end());
        return out;
    }
};

// The smallest tune that sounds: INIT at $2000 sets a 440 Hz tone, PLAYER at $200B returns.
inline std::vector<std::uint8_t> toneCode() {
    return {
        0xA9, 0x47, 0x8D, 0x00, 0xD2,  // lda #71 / sta AUDF1
        0xA9, 0xAA, 0x8D, 0x01, 0xD2,  // lda #$AA / sta AUDC1 (pure tone, volume 10)
        0x60,                          // rts
        0x60,                          // $200B: rts
    };
}

inline SapBytes toneTune() {
    SapBytes sap;
    sap.line("AUTHOR \"Tester\"").line("NAME \"Tone\"").line("DATE \"1999\"");
    sap.line("TYPE B").line("INIT 2000").line("PLAYER 200B");
    sap.block(0x2000, toneCode());
    return sap;
}

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace nebrik::test
