// SPDX-License-Identifier: GPL-3.0-or-later
// sapwrap: wraps an assembled 6502 binary into a SAP file.
//
//   sapwrap --out FILE --bin FILE --load HEX [--lf] [--cut N] [--] [HEADER LINE]...
//
// Writes the "SAP" signature, each header line as given, the 0xFF 0xFF marker and the binary as
// one block loaded at HEX. Broken files for tests: --lf ends header lines with LF alone instead
// of CR LF; --cut N drops the last N data bytes while the block header still promises them, so
// the file ends before the block does.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string outPath;
    std::string binPath;
    unsigned long loadAddress = 0x10000;  // out of range until given
    bool lfOnly = false;
    unsigned long cutBytes = 0;
    std::vector<std::string> headerLines;
};

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "sapwrap: " << message << '\n';
    std::exit(1);
}

unsigned long parseNumber(const std::string& text, int base, const char* what) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, base);
    if (text.empty() || *end != '\0') fail(std::string("bad ") + what + ": " + text);
    return value;
}

Options parseArguments(int argc, char** argv) {
    Options options;
    bool linesOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail("missing value after " + arg);
            return argv[++i];
        };
        if (linesOnly || arg.rfind("--", 0) != 0) {
            options.headerLines.push_back(arg);
        } else if (arg == "--") {
            linesOnly = true;
        } else if (arg == "--out") {
            options.outPath = value();
        } else if (arg == "--bin") {
            options.binPath = value();
        } else if (arg == "--load") {
            options.loadAddress = parseNumber(value(), 16, "load address");
        } else if (arg == "--cut") {
            options.cutBytes = parseNumber(value(), 10, "cut count");
        } else if (arg == "--lf") {
            options.lfOnly = true;
        } else {
            fail("unknown option " + arg);
        }
    }
    if (options.outPath.empty() || options.binPath.empty()) fail("--out and --bin are required");
    if (options.loadAddress > 0xFFFF) fail("--load HEX is required (0000..FFFF)");
    return options;
}

std::vector<char> readBinary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void putLittleEndian16(std::string& out, unsigned long value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

std::string buildSap(const Options& options, const std::vector<char>& code) {
    const unsigned long endAddress = options.loadAddress + code.size() - 1;
    if (code.empty() || endAddress > 0xFFFF)
        fail("the binary does not fit the 64 KB address space");
    if (options.cutBytes >= code.size()) fail("--cut must leave at least one byte");

    const char* lineEnd = options.lfOnly ? "\n" : "\r\n";
    std::string sap = std::string("SAP") + lineEnd;
    for (const std::string& line : options.headerLines) sap += line + lineEnd;
    sap += "\xFF\xFF";
    putLittleEndian16(sap, options.loadAddress);
    putLittleEndian16(sap, endAddress);
    sap.append(code.data(), code.size() - options.cutBytes);
    return sap;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseArguments(argc, argv);
    const std::string sap = buildSap(options, readBinary(options.binPath));
    std::ofstream out(options.outPath, std::ios::binary | std::ios::trunc);
    if (!out.write(sap.data(), static_cast<std::streamsize>(sap.size())) || !out.flush()) {
        fail("cannot write " + options.outPath);
    }
    return 0;
}
