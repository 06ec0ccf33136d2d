// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/AtomicFile.h"
#include "core/io/FileIo.h"
#include "decoder/DecoderEngine.h"
#include "playback/ProfileFile.h"

namespace nebrik {
namespace {

// Turns the profile file into StoredSettings at the start and writes the current options back into
// it. ReadSettings loads the text, parses it with ProfileFile and reports problems as an error or
// a warning; ApplySettings then passes on the options that were found. SaveSettings reads the file
// again before editing, so lines it does not write keep what is on disk at that moment. Song times
// are text in the file and fractions of a day in memory, with ParseSongTime and FormatSongTime
// converting between them.
constexpr char kSongTimeKey[] = "SongTime";
constexpr char kDefaultSongTime[] = "5:00";
constexpr char kSilenceDetectionKey[] = "SilenceDetection";
// Read with a capital N, written with a small one: the lookup ignores case, so both are one key.
constexpr char kJumpReadKey[] = "JumpToNextSong";
constexpr char kJumpWriteKey[] = "JumpTonextSong";
constexpr char kUseSongLengthKey[] = "UseSongLength";
constexpr int kMinutesPerHour = 60;
constexpr int kSecondsPerMinute = 60;

// A missing file has exists false and error 0 and counts as empty text. With a nonzero error,
// bytes may hold only the part read so far, so callers check error before using them.
struct FileText {
    std::string bytes;
    bool exists = false;
    int error = 0;  // errno of a file that exists but cannot be read
};

FileText readFileText(const std::string& path) {
    FileText result;
    const int fd = openRegularFile(path.c_str());
    if (fd < 0) {
        result.exists = errno != ENOENT;
        // kNotRegularFile becomes EINVAL because callers turn this number into a message through
        // std::generic_category().
        result.error = result.exists ? (errno == kNotRegularFile ? EINVAL : errno) : 0;
        return result;
    }
    result.exists = true;
    char buffer[4096];
    for (;;) {
        const ssize_t n = readRetrying(fd, buffer, sizeof buffer);
        // errno is taken here, before close() can change it.
        if (n < 0) result.error = errno;
        if (n <= 0) break;
        result.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return result;
}

// std::from_chars skips no blanks and takes no "+" or "0x", and the end check refuses trailing
// characters, so "5 " and "5x" give nothing.
std::optional<long long> parseDigits(std::string_view digits, int base) {
    if (digits.empty()) return std::nullopt;
    long long value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// A value that is not a number counts as absent, not as false: "2" and "-1" are true, "0" is
// false, and "true" gives nothing, so the option keeps its state.
std::optional<bool> readBool(const ProfileFile& file, const char* key,
                             const char* section = kOptionsSection) {
    const std::optional<std::string> text = file.readString(section, key);
    if (!text) return std::nullopt;
    const std::optional<long long> value = ProfileInteger(*text);
    if (!value) return std::nullopt;
    return *value != 0;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The engine section Decoder names, as the decoder spells it; an empty value names none. A name
// no engine has is said in `warning` and gives nothing, so the default engine plays.
std::optional<std::string> readEngine(const ProfileFile& file, const std::string& path,
                                      std::string& warning) {
    const std::optional<std::string> named = file.readString(kDecoderSection, kEngineKey);
    if (!named || named->empty()) return std::nullopt;
    const std::vector<std::string_view> engines = decoderEngineNames();
    // Gives back the engine list's spelling, not the file's, so later code can compare the name
    // exactly.
    for (std::string_view engine : engines)
        if (sameLetters(*named, engine)) return std::string(engine);
    std::string known;
    for (std::string_view engine : engines)
        known += (known.empty() ? "" : ", ") + std::string(engine);
    warning = "Unknown decoder engine \"" + *named + "\" in section [" + kDecoderSection + "] of " +
              path + " (known: " + known + "); the default engine " + std::string(engines.front()) +
              " plays";
    return std::nullopt;
}

}  // namespace

std::string settingsFilePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // encodeName gives the path as bytes in the file system's encoding; SaveSettings undoes this
    // with decodeName when it needs the folder.
    return QFile::encodeName(folder + QStringLiteral("/nebrik/nebrik.ini")).toStdString();
}

std::optional<long long> ProfileInteger(std::string_view text) {
    // A bare "0x" is too short for this branch and fails as a decimal number below.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const std::optional<long long> value = parseDigits(text.substr(2), 16);
        if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
        // Hexadecimal covers all 32 bits and wraps into the signed range: "0xFFFFFFFF" gives -1,
        // while a ninth significant digit gives nothing.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // parseDigits would accept the minus sign left after the plus is removed, so "+-5" has to
        // be refused here.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    const std::optional<long long> value = parseDigits(text, 10);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return value;
}

SongTimeResult ParseSongTime(std::string_view text) {
    const auto fail = [text](const char* why) {
        return SongTimeResult{0.0, "Invalid song time " + quoted(text) + ": " + why};
    };
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return fail("minutes and seconds need a colon (m:ss)");
    // Both parts go through ProfileInteger, so signs and hexadecimal are accepted and the range
    // check below has to refuse negative numbers.
    const std::optional<long long> minutes = ProfileInteger(text.substr(0, colon));
    // At most two characters are taken: "3:207" means 3:20, and "3:5" means 3 minutes 5 seconds.
    // With nothing after the colon the part is empty and is refused as not a number.
    const std::optional<long long> seconds = ProfileInteger(text.substr(colon + 1, 2));
    if (!minutes || !seconds) return fail("minutes and seconds must be numbers (m:ss)");
    if (*minutes < 0 || *minutes >= kMinutesPerHour || *seconds < 0 ||
        *seconds >= kSecondsPerMinute)
        return fail("minutes and seconds must lie between 0 and 59");
    // "5:00" gives 300000 milliseconds, which divided by 86400000 is about 0.00347 days.
    const double milliseconds = static_cast<double>(*minutes * 60000 + *seconds * 1000);
    return {milliseconds / (kSecondsPerDay * 1000.0), {}};
}

std::string FormatSongTime(double days) {
    // Rounding is needed because a fraction of a day is seldom exact in binary; cutting off could
    // turn 5:00 into 4:59. For 65 seconds the result is "1:05", with the zero added by hand.
    const long long seconds = std::llround(days * kSecondsPerDay);
    const long long minutes = seconds / kSecondsPerMinute;
    const long long rest = seconds % kSecondsPerMinute;
    return std::to_string(minutes) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

SettingsReadResult ReadSettings(const std::string& path) {
    SettingsReadResult result;
    const FileText text = readFileText(path);
    if (text.error != 0) {
        result.warning = "Cannot read " + path + ": " +
                         std::generic_category().message(text.error) + "; the defaults apply";
        return result;
    }
    const ProfileFile file(text.bytes);
    // These three are read before the OPTIONS check and the song time, so both early returns below
    // still carry them.
    result.settings.engine = readEngine(file, path, result.warning);
    result.settings.memory = ReadPlayerMemory(file);
    result.settings.showAuthorAndTitle = readBool(file, kShowAuthorAndTitleKey, kPlaylistSection);
    if (!file.hasKeys(kOptionsSection)) return result;
    // The default stands in only for a missing line. "SongTime=" with nothing after it gives an
    // empty text, which ParseSongTime refuses.
    const std::string songTime =
        file.readString(kOptionsSection, kSongTimeKey).value_or(kDefaultSongTime);
    const SongTimeResult limit = ParseSongTime(songTime);
    if (!limit.ok()) {
        result.error = limit.error + " in " + path;
        // The song time limit keeps its default and the option flags stay unset; the caller has to
        // check ok() first.
        return result;
    }
    result.settings.songTimeLimit = limit.days;
    result.settings.silenceDetection = readBool(file, kSilenceDetectionKey);
    result.settings.jumpToNextSong = readBool(file, kJumpReadKey);
    result.settings.useSongLength = readBool(file, kUseSongLengthKey);
    return result;
}

// Calls a setter only for a value that was found, so an absent option is not switched off.
void ApplySettings(const StoredSettings& settings, PlayerOptions& options) {
    if (settings.silenceDetection) options.setSilenceDetection(*settings.silenceDetection);
    if (settings.jumpToNextSong) options.setJumpToNextSong(*settings.jumpToNextSong);
    if (settings.useSongLength) options.setUseSongLength(*settings.useSongLength);
    if (settings.showAuthorAndTitle) options.setShowAuthorAndTitle(*settings.showAuthorAndTitle);
}

SettingsWriteResult SaveSettings(const std::string& path, const PlayerOptions& options,
                                 std::optional<double> songTimeLimit, const PlayerMemory* memory) {
    const auto fail = [&path](const std::string& why) {
        return SettingsWriteResult{"Unable to write to " + path, why};
    };
    const FileText text = readFileText(path);
    // Stops before anything is edited, since text.bytes may be incomplete here and writing it back
    // would lose the rest.
    if (text.error != 0) return fail(std::generic_category().message(text.error));
    if (!text.exists) {
        // The folder is created only when the file is missing; an existing file already has one.
        const QString folder =
            QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).absolutePath();
        if (!QDir().mkpath(folder)) return fail("cannot create the folder");
    }
    ProfileFile file(text.bytes);
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    file.writeString(kOptionsSection, kSilenceDetectionKey, flag(options.silenceDetection()));
    // Matching ignores case, so an existing "JumpToNextSong" line is rewritten in this spelling
    // and no second line appears.
    file.writeString(kOptionsSection, kJumpWriteKey, flag(options.jumpToNextSong()));
    file.writeString(kOptionsSection, kUseSongLengthKey, flag(options.useSongLength()));
    if (songTimeLimit)
        file.writeString(kOptionsSection, kSongTimeKey, FormatSongTime(*songTimeLimit));
    if (memory) WritePlayerMemory(*memory, file);
    // Switching the option off must still overwrite a stored 1, so the key is also written when
    // the file already has it.
    if (options.showAuthorAndTitle() ||
        file.readString(kPlaylistSection, kShowAuthorAndTitleKey).has_value())
        file.writeString(kPlaylistSection, kShowAuthorAndTitleKey,
                         flag(options.showAuthorAndTitle()));
    // All edits so far were made in memory; this is the only step that changes the file, so an
    // earlier return leaves it as it was.
    const AtomicWriteResult written = replaceFileAtomically(path, file.bytes());
    if (!written) return fail(written.error);
    return {};
}

}  // namespace nebrik
