// SPDX-License-Identifier: GPL-3.0-or-later
// nebrik-render run as a program: the WAV it writes, the effects and subsongs it applies, and the
// command lines it refuses without leaving a file behind.
#include <fftw3.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

namespace fs = std::filesystem;

// Each test starts the program through the shell in a fresh temporary folder and judges it by its
// exit code, its error text and the files it leaves. The fixture makes the folder, run() quotes
// the arguments and gathers the outcome into a RunResult, and TearDown() deletes the folder with
// its contents. The echo and subsong tests read the WAV back through readWav(), whose mono samples
// go to the correlation and tone measures. The refusal test keeps one folder for its whole table
// and checks the list of files after every run.
struct RunResult {
    int exitCode = -1;
    std::string errors;
};

// The shell takes everything between single quotes literally, except the quote itself. That one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty
// argument still arrives, as ''.
std::string quoted(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A file that cannot be opened gives the same empty string as an empty file. Zero bytes are kept,
// because each chunk is appended by its length.
std::string readText(const fs::path& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            text.append(chunk, n);
        std::fclose(file);
    }
    return text;
}

class Render : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tunePath("demo.sap"))) GTEST_SKIP() << "the fixture tunes are not built";
        std::string pattern = (fs::temp_directory_path() / "nebrik-render-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Set only once the folder exists, so an empty dir_ tells TearDown() that there is nothing
        // to delete.
        dir_ = pattern;
    }
    void TearDown() override {
        // TearDown() runs even when SetUp() skipped the test, and dir_ is then still empty.
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Runs the program to its end with stdin empty and stderr caught in a file. That file lies in
    // dir_ and is removed before returning, so filesLeft() sees only what the program and the test
    // made.
    RunResult run(const std::vector<std::string>& args) {
        // A run that blocks is cut off and fails instead of stalling the suite.
        std::string command = "timeout 20 " + quoted(binPath("nebrik-render").string());
        for (const std::string& arg : args) command += " " + quoted(arg);
        const fs::path errors = dir_ / "stderr.txt";
        command += " 2>" + quoted(errors.string()) + " </dev/null";
        const int status = std::system(command.c_str());
        RunResult result;
        // A run cut off by timeout gives 124 here, and -1 stands for a shell that did not exit
        // normally; neither can pass for success.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.errors = readText(errors);
        fs::remove(errors);
        return result;
    }

    // The order of a directory listing is unspecified, so callers sort before comparing.
    std::vector<fs::path> filesLeft() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir_)) files.push_back(entry.path());
        return files;
    }

    fs::path dir_;
};

std::uint32_t le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    // Goes from the highest byte down: 44 AC 00 00 (hex) builds 0, 0, AC, then AC44, which is
    // 44100. Without the cast to unsigned char, a byte of 80 or more could be sign-extended and
    // spoil the higher bits.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}
std::uint16_t le16(const std::string& b, std::size_t at) {
    // The value is unsigned; readWav() casts it to a signed sample, so the bytes 00 80 become 8000
    // hex and then -32768.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Checks the header of a 44100 Hz 16-bit stereo WAV and returns its samples as mono (L+R)/2.
std::vector<double> readWav(const fs::path& path, std::size_t expectedFrames) {
    const std::string bytes = readText(path);
    // Non-fatal checks are used because ASSERT_ macros cannot stand in a function that returns a
    // value. A wrong header is thus reported field by field, and the samples are still returned.
    EXPECT_EQ(bytes.size(), 44 + 4 * expectedFrames);
    // The header reads below go up to byte 43, so anything shorter has to stop here.
    if (bytes.size() < 44) return {};
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own field and the tag before it: three seconds make 529244
    // bytes and a stored 529236.
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(bytes, 16), 16u);
    EXPECT_EQ(le16(bytes, 20), 1) << "PCM";
    EXPECT_EQ(le16(bytes, 22), 2) << "channels";
    EXPECT_EQ(le32(bytes, 24), 44100u);
    EXPECT_EQ(le32(bytes, 28), 44100u * 4);
    EXPECT_EQ(le16(bytes, 32), 4) << "bytes per frame";
    EXPECT_EQ(le16(bytes, 34), 16) << "bits";
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(le32(bytes, 40), bytes.size() - 44);
    std::vector<double> mono((bytes.size() - 44) / 4);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        const auto left = static_cast<std::int16_t>(le16(bytes, 44 + 4 * i));
        const auto right = static_cast<std::int16_t>(le16(bytes, 46 + 4 * i));
        // Halving the sum and scaling by 32768 are one division, giving -1 up to just below 1.
        // Opposite signals in the two channels cancel.
        mono[i] = (left + right) / 65536.0;
    }
    return mono;
}

double rms(const std::vector<double>& s) {
    double e = 0;
    for (double x : s) e += x * x;
    return s.empty() ? 0 : std::sqrt(e / s.size());
}

// c[lag] = sum over i of a[i] * b[i - lag], for lags 0..maxLag, through the FFT.
std::vector<double> crossCorrelation(const std::vector<double>& a, const std::vector<double>& b,
                                     std::size_t maxLag) {
    // The FFT correlates in a circle, so the padding must keep wrapped indexes on zeros; this
    // holds while b is no longer than a. With 132300 samples and a lag of 22050, at least 154350
    // are needed and n becomes 262144.
    std::size_t n = 1;
    while (n < a.size() + maxLag) n *= 2;
    float* x = fftwf_alloc_real(n);
    float* y = fftwf_alloc_real(n);
    fftwf_complex* fx = fftwf_alloc_complex(n / 2 + 1);
    fftwf_complex* fy = fftwf_alloc_complex(n / 2 + 1);
    const int size = static_cast<int>(n);
    fftwf_plan forwardX = fftwf_plan_dft_r2c_1d(size, x, fx, FFTW_ESTIMATE);
    fftwf_plan forwardY = fftwf_plan_dft_r2c_1d(size, y, fy, FFTW_ESTIMATE);
    // The inverse reads the product from fx and writes over x, so a's samples are gone afterwards.
    // FFTW does not scale it: the results are n times the sums, which does not matter to a caller
    // that uses only their positions and ratios.
    fftwf_plan backward = fftwf_plan_dft_c2r_1d(size, fx, x, FFTW_ESTIMATE);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = i < a.size() ? static_cast<float>(a[i]) : 0.0f;
        y[i] = i < b.size() ? static_cast<float>(b[i]) : 0.0f;
    }
    fftwf_execute(forwardX);
    fftwf_execute(forwardY);
    // Real input needs only the bins 0 to n/2, as the others are their mirror images. The
    // conjugate makes this a correlation; the plain product would be a convolution.
    for (std::size_t k = 0; k <= n / 2; ++k) {  // X * conj(Y)
        const float re = fx[k][0] * fy[k][0] + fx[k][1] * fy[k][1];
        const float im = fx[k][1] * fy[k][0] - fx[k][0] * fy[k][1];
        fx[k][0] = re;
        fx[k][1] = im;
    }
    fftwf_execute(backward);
    std::vector<double> c(x, x + maxLag + 1);
    for (auto p : {forwardX, forwardY, backward}) fftwf_destroy_plan(p);
    fftwf_free(x), fftwf_free(y), fftwf_free(fx), fftwf_free(fy);
    return c;
}

// Amplitude of the component at `hz`.
double toneAmplitude(const std::vector<double>& s, double hz) {
    // Measuring against both cosine and sine makes the result independent of phase. A sine of
    // amplitude A over N samples in whole cycles sums to A * N / 2, and the factor 2 / N brings
    // back A. The list must not be empty.
    double re = 0, im = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double angle = 2 * std::numbers::pi * hz * i / 44100.0;
        re += s[i] * std::cos(angle);
        im += s[i] * std::sin(angle);
    }
    return 2 * std::hypot(re, im) / s.size();
}

TEST_F(Render, WritesTheDemoTuneWithAnEchoAtItsDelay) {
    const std::string tune = tunePath("demo.sap").string();
    const fs::path dry = dir_ / "dry.wav";
    const fs::path echoed = dir_ / "echo.wav";
    ASSERT_EQ(run({tune, dry.string(), "--seconds", "3"}).exitCode, 0);
    const RunResult withEcho = run({tune, echoed.string(), "--seconds", "3", "--fx",
                                    "echo:fLeftDelay=173,fRightDelay=173,fFeedback=0"});
    ASSERT_EQ(withEcho.exitCode, 0) << withEcho.errors;
    EXPECT_EQ(withEcho.errors, "") << "no progress line when stderr is not a terminal";

    const std::vector<double> drySound = readWav(dry, 3 * 44100);
    const std::vector<double> echoSound = readWav(echoed, 3 * 44100);
    ASSERT_GT(rms(drySound), 0.01) << "the demo tune is heard";

    // What the echo adds is the dry sound 173 ms later: the correlation of the difference with
    // the dry sound peaks there.
    std::vector<double> added(echoSound.size());
    // Taking away half the dry sound leaves the delayed part alone if the effect passes the dry
    // sound at half level. With feedback at 0 there is one repeat to find, not a series.
    for (std::size_t i = 0; i < added.size(); ++i) added[i] = echoSound[i] - 0.5 * drySound[i];
    // 173 * 44.1 is 7629.3, so the fraction dropped here lies well within the tolerance of 2
    // samples.
    const std::size_t expectedLag = 7629;  // 173 ms at 44100 Hz
    const std::vector<double> c = crossCorrelation(added, drySound, 22050);
    // Dry sound left over in the difference would correlate most strongly near lag 0, so the
    // search starts at 441 samples.
    const auto strongest = std::max_element(c.begin() + 441, c.end());  // beyond 10 ms
    EXPECT_NEAR(static_cast<double>(strongest - c.begin()), expectedLag, 2.0);
    double elsewhere = 0.0;
    for (std::size_t lag = 441; lag < c.size(); ++lag) {
        // Leaves out lags 7579 to 7679, the flanks of the echo's own peak. Adding 50 on the left
        // side avoids a subtraction that could wrap below zero in unsigned arithmetic.
        if (lag + 50 < expectedLag || lag > expectedLag + 50)
            elsewhere = std::max(elsewhere, c[lag]);
    }
    EXPECT_GT(*strongest, 1.25 * elsewhere) << "the echo stands out of the tune's own repeats";
}

// The key letter stands for the effect's name, as on the player's keys.
TEST_F(Render, KeyLetterNamesTheSameEffect) {
    const std::string tune = tunePath("demo.sap").string();
    const struct {
        const char* byName;
        const char* byKey;
    } cases[] = {{"echo:fLeftDelay=120", "E:fLeftDelay=120"},
                 {"reverb", "r"},
                 {"gargle:dwRateHz=7", "G:dwRateHz=7"}};
    // The pairs cover upper and lower case letters, with and without field settings.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byKey);
        const fs::path named = dir_ / "named.wav";
        const fs::path keyed = dir_ / "keyed.wav";
        ASSERT_EQ(run({tune, named.string(), "--seconds", "1", "--fx", c.byName}).exitCode, 0);
        ASSERT_EQ(run({tune, keyed.string(), "--seconds", "1", "--fx", c.byKey}).exitCode, 0);
        const std::string namedBytes = readText(named);
        // Two unreadable files would compare equal as empty strings. One second makes 176444 bytes
        // with the header, just over this bound.
        EXPECT_GT(namedBytes.size(), 44100u * 4);
        EXPECT_EQ(readText(keyed), namedBytes);
    }
}

TEST_F(Render, PlaysTheDefaultSubsongUnlessToldAnother) {
    // Three subsongs of one tone each: 440, 660 and 880 Hz; the default is 1.
    const std::string tune = tunePath("mono3.sap").string();
    const struct {
        std::vector<std::string> extra;
        double hz;
    } cases[] = {{{}, 660.0}, {{"--song", "0"}, 440.0}, {{"--song", "2"}, 880.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        const fs::path out = dir_ / "song.wav";
        std::vector<std::string> args{tune, out.string(), "--seconds", "1"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ASSERT_EQ(run(args).exitCode, 0);
        // One second holds a whole number of cycles of all three tones, so a pure tone at one of
        // them adds nothing to the measure of the others.
        const std::vector<double> sound = readWav(out, 44100);
        for (double other : {440.0, 660.0, 880.0}) {
            // All cases write to the same path, so a run that left the former file in place would
            // show the wrong tone here.
            if (other != c.hz) {
                EXPECT_GT(toneAmplitude(sound, c.hz), 3 * toneAmplitude(sound, other)) << other;
            }
        }
    }
}

TEST_F(Render, RefusesBadCommandLinesAndLeavesNoFile) {
    const std::string demo = tunePath("demo.sap").string();
    const std::string out = (dir_ / "out.wav").string();
    const std::string missing = (dir_ / "missing.sap").string();
    const fs::path text = dir_ / "notasap.sap";
    std::ofstream(text) << "this is not a SAP file\r\n";
    const fs::path empty = dir_ / "empty.sap";
    // The braces matter: with parentheses this line would declare a variable named empty instead
    // of creating the file.
    std::ofstream{empty};
    const std::string fifo = (dir_ / "pipe.sap").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: opening it blocking would hang
    // Each row pairs a command line with text its error must contain, so a refusal for another
    // reason fails too.
    const struct {
        std::vector<std::string> args;
        std::string mentions;
    } cases[] = {
        {{}, "input SAP file"},
        {{demo}, "input SAP file"},
        {{demo, out, "extra.wav"}, "too many"},
        {{demo, out, "--fx"}, "--fx"},
        {{demo, out, "--fx", "phaser"}, "phaser"},
        {{demo, out, "--fx", "Echo"}, "Echo"},
        {{demo, out, "--fx", "X"}, "key letter"},
        {{demo, out, "--fx", "echo:fDelay=100"}, "fDelay"},
        {{demo, out, "--fx", "echo:fLeftDelay=0"}, "out of range"},
        {{demo, out, "--fx", "echo:fLeftDelay=2000.5"}, "out of range"},
        {{demo, out, "--fx", "echo:fLeftDelay=abc"}, "fLeftDelay"},
        {{demo, out, "--fx", "echo:fLeftDelay"}, "FIELD=VALUE"},
        {{demo, out, "--fx", "echo:fFeedback=10,fFeedback=20"}, "twice"},
        {{demo, out, "--fx", "gargle:dwRateHz=0"}, "out of range"},
        {{demo, out, "--fx", "gargle:dwWaveShape=0.5"}, "whole number"},
        {{demo, out, "--fx", "chorus:fFeedback=nan"}, "fFeedback"},
        {{demo, out, "--fx", "echo", "--fx", "reverb:fReverbTime=4000"}, "fReverbTime"},
        {{demo, out, "--song"}, "--song"},
        {{demo, out, "--song", "-1"}, "--song"},
        {{demo, out, "--song", "1"}, "no subsong 1"},
        {{demo, out, "--seconds", "0"}, "--seconds"},
        {{demo, out, "--seconds", "-3"}, "--seconds"},
        {{demo, out, "--seconds", "ten"}, "--seconds"},
        {{demo, out, "--loud"}, "--loud"},
        {{missing, out}, "missing.sap"},
        {{text.string(), out}, "SAP"},
        {{tunePath("truncated.sap").string(), out}, "runcated"},
        {{tunePath("typed.sap").string(), out, "--engine", "libgme"}, "type D"},
        {{tunePath("haltsatload.sap").string(), out}, "illegal instruction"},
        {{demo, (dir_ / "no-such-folder" / "out.wav").string()}, "cannot create"},
        {{demo, demo}, "input file"},
        {{fifo, out}, "not a regular file"},
        // Renamed over, a device or pipe given as the output would be replaced by a file.
        {{demo, fifo}, "not a regular file"},
        {{dir_.string(), out}, "Is a directory"},
        {{"/dev/zero", out}, "not a regular file"},
        {{empty.string(), out}, "is empty"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const RunResult result = run(c.args);
        EXPECT_NE(result.exitCode, 0);
        // The exit code alone would also accept a run cut off by timeout; the expected message
        // rules that out.
        EXPECT_NE(result.errors.find(c.mentions), std::string::npos) << result.errors;
        EXPECT_FALSE(fs::exists(out));
        std::vector<fs::path> left = filesLeft();
        std::sort(left.begin(), left.end());
        // The three inputs made above stand in sorted order, empty.sap, notasap.sap, pipe.sap;
        // another file created for the table needs its place here. The folder is not emptied
        // between rows, so one leftover fails the later rows as well.
        EXPECT_EQ(left, (std::vector<fs::path>{empty, text, fifo}))
            << "nothing half-written remains";
    }
    EXPECT_TRUE(fs::exists(demo)) << "the input is never replaced";
    EXPECT_TRUE(fs::is_fifo(fifo)) << "the pipe is still a pipe";
}

}  // namespace
}  // namespace nebrik::test
