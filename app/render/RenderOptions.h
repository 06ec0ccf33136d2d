// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Command line of nebrik-render: parsing and checking, with messages a user can act on.
// Header-only: the nebrik-render target builds from main.cpp alone.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audio/EffectCatalogue.h"
#include "audio/EffectParams.h"

namespace nebrik::render {

inline constexpr double kDefaultSeconds = 60.0;
inline constexpr double kMaxSeconds = 3600.0;  // an hour: 600 MB of WAV

inline constexpr const char* kUsage =
    "Usage: nebrik-render INPUT.sap OUTPUT.wav [--song N] [--seconds S]\n"
    "                     [--engine ENGINE] [--fx NAME[:FIELD=VALUE,...]]...\n"
    "  N       0-based subsong (default: the file's default subsong)\n"
    "  S       seconds to render (default 60)\n"
    "  ENGINE  the emulator that plays the tune: nebrik (our own, every SAP type) or\n"
    "          libgme (types B and C); the player's choice by default\n"
    "  NAME  reverb, chorus, compressor, echo, distortion, flanger or gargle, or its key\n"
    "        letter R, C, M, E, D, F or G; effects apply in the order given, FIELD is a\n"
    "        field of that effect's parameters, for example\n"
    "        --fx echo:fLeftDelay=250,fRightDelay=250,fFeedback=0\n";

struct EffectRequest {
    audio::EffectType type;
    std::vector<unsigned char> record;  // the type's parameter record, checked
};

struct RenderOptions {
    std::string inputPath;
    std::string outputPath;
    std::optional<int> song;
    double seconds = kDefaultSeconds;
    std::string engine;  // empty: the decoder's default
    std::vector<EffectRequest> effects;
    bool showHelp = false;
};

struct ParseResult {
    RenderOptions options;
    std::string error;  // empty on success
};

namespace detail {

inline bool parseWholeNumber(std::string_view text, long long& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc{} && ptr == end;
}

inline bool parseNumber(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc{} && ptr == end && std::isfinite(out);
}

inline std::string fieldNames(audio::EffectType type) {
    std::string names;
    for (const audio::ParamField& field : audio::paramFields(type)) {
        if (!names.empty()) names += ", ";
        names += field.name;
    }
    return names;
}

inline std::string formatBound(double value) {
    char text[32];
    const auto [ptr, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc{} ? std::string(text, ptr) : std::to_string(value);
}

// "FIELD=VALUE" into the record; an error message or empty.
inline std::string applyField(audio::EffectType type, std::string_view assignment,
                              std::vector<unsigned char>& record, std::set<std::string>& given) {
    const std::string_view effect = audio::effectName(type);
    const std::size_t equals = assignment.find('=');
    if (equals == std::string_view::npos) {
        return "expected FIELD=VALUE in --fx " + std::string(effect) + ", got \"" +
               std::string(assignment) + "\"";
    }
    const std::string_view name = assignment.substr(0, equals);
    const std::string_view valueText = assignment.substr(equals + 1);
    const audio::ParamField* field = nullptr;
    for (const audio::ParamField& candidate : audio::paramFields(type)) {
        if (candidate.name == name) field = &candidate;
    }
    if (!field) {
        return std::string(effect) + " has no field \"" + std::string(name) +
               "\" (its fields: " + fieldNames(type) + ")";
    }
    if (!given.insert(std::string(name)).second) {
        return std::string(effect) + ":" + std::string(name) + " is given twice";
    }
    const std::string range = "[" + formatBound(field->min) + ", " + formatBound(field->max) + "]";
    if (field->isInteger) {
        long long value = 0;
        if (!parseWholeNumber(valueText, value)) {
            return std::string(effect) + ":" + std::string(name) + " takes a whole number in " +
                   range + ", got \"" + std::string(valueText) + "\"";
        }
        if (value < field->min || value > field->max) {
            return std::string(effect) + ":" + std::string(name) + "=" + std::string(valueText) +
                   " is out of range " + range;
        }
        const auto v = static_cast<std::int32_t>(value);
        std::memcpy(record.data() + field->offset, &v, sizeof v);
        return {};
    }
    double value = 0.0;
    if (!parseNumber(valueText, value)) {
        return std::string(effect) + ":" + std::string(name) + " takes a number in " + range +
               ", got \"" + std::string(valueText) + "\"";
    }
    const auto v = static_cast<float>(value);
    if (!(v >= static_cast<float>(field->min) && v <= static_cast<float>(field->max))) {
        return std::string(effect) + ":" + std::string(name) + "=" + std::string(valueText) +
               " is out of range " + range;
    }
    std::memcpy(record.data() + field->offset, &v, sizeof v);
    return {};
}

// "NAME[:FIELD=VALUE,...]"; an error message or empty.
inline std::string parseEffect(std::string_view spec, EffectRequest& out) {
    const std::size_t colon = spec.find(':');
    const std::string_view name = spec.substr(0, colon);
    // A single letter is the effect's key letter, as on the player's keys (E for echo).
    const audio::EffectTypeRow* byKey =
        name.size() == 1 ? audio::findEffectByKey(name.front()) : nullptr;
    if (byKey) {
        out.type = byKey->type;
    } else if (!audio::effectFromName(name, out.type)) {
        return "unknown effect \"" + std::string(name) + "\" (choose " + audio::effectNameList() +
               ", or its key letter)";
    }
    out.record.assign(audio::paramRecordSize(out.type), 0);
    audio::defaultParams(out.type, out.record.data());
    if (colon == std::string_view::npos) return {};
    std::string_view rest = spec.substr(colon + 1);
    std::set<std::string> given;
    while (true) {
        const std::size_t comma = rest.find(',');
        if (std::string error = applyField(out.type, rest.substr(0, comma), out.record, given);
            !error.empty()) {
            return error;
        }
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return audio::paramsInRange(out.type, out.record.data())
               ? std::string{}
               : "the parameters of " + std::string(audio::effectName(out.type)) +
                     " are out of range";
}

}  // namespace detail

inline ParseResult parseCommandLine(int argc, const char* const* argv) {
    ParseResult result;
    RenderOptions& o = result.options;
    std::vector<std::string> positional;
    auto fail = [&result](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string_view(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            o.showHelp = true;
        } else if (arg == "--song") {
            const auto text = value();
            long long song = 0;
            if (!text) return fail("--song needs a subsong number");
            if (!detail::parseWholeNumber(*text, song) || song < 0 || song > 0x7fffffff) {
                return fail("--song takes a 0-based subsong number, got \"" + std::string(*text) +
                            "\"");
            }
            o.song = static_cast<int>(song);
        } else if (arg == "--seconds") {
            const auto text = value();
            double seconds = 0.0;
            if (!text) return fail("--seconds needs a length in seconds");
            if (!detail::parseNumber(*text, seconds) || seconds <= 0.0 || seconds > kMaxSeconds) {
                return fail("--seconds takes a length above 0 and up to " +
                            detail::formatBound(kMaxSeconds) + ", got \"" + std::string(*text) +
                            "\"");
            }
            o.seconds = seconds;
        } else if (arg == "--engine") {
            const auto text = value();
            if (!text || text->empty()) return fail("--engine needs an engine name");
            o.engine = std::string(*text);
        } else if (arg == "--fx") {
            const auto text = value();
            if (!text) return fail("--fx needs an effect name");
            EffectRequest effect;
            if (std::string error = detail::parseEffect(*text, effect); !error.empty()) {
                return fail(std::move(error));
            }
            o.effects.push_back(std::move(effect));
        } else if (arg.size() > 1 && arg.starts_with('-')) {
            return fail("unknown option \"" + std::string(arg) + "\"");
        } else {
            positional.emplace_back(arg);
        }
    }
    if (o.showHelp) return result;
    if (positional.size() != 2) {
        return fail(positional.size() < 2 ? "an input SAP file and an output WAV file are needed"
                                          : "too many file names: \"" + positional[2] + "\"");
    }
    o.inputPath = positional[0];
    o.outputPath = positional[1];
    if (o.inputPath.empty() || o.outputPath.empty()) return fail("empty file name");
    return result;
}

}  // namespace nebrik::render
