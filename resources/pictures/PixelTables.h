// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bit tables of the display's small pictures: the 5x6 marquee font, the 3x5 label font and the
// segments of the 9x13 clock digits. '#' (or a segment letter) is ink, '.' is background.
// Edit a table here and rebuild: the picture generator turns them into the embedded PNGs.
#include <array>

namespace nebrik::pictures {

// One cell of the marquee font. The glyph body is 4x5 in the top-left corner; the fifth column
// and the sixth row stay empty so neighbouring glyphs never touch (the sixth row is used only
// by glyphs that hang below the line: "_", ",", ";" and "|"). Every two glyphs differ in at
// least two pixels, so a title stays readable at the screen's own size; digits are as wide as
// letters, and the zero is slashed so it is not taken for O.
struct MarqueeGlyph {
    int index;  // cell in the image list
    const char* name;
    std::array<const char*, 6> rows;
};

inline constexpr int kMarqueeCellCount = 65;

// Cells that no character maps to (40, 47, 51-54, 57-63) carry extra glyphs as well, so the
// list is complete should the mapping grow; cell 28 is the blank.
inline constexpr MarqueeGlyph kMarqueeGlyphs[] = {
    {0, "A", {".##..", "#..#.", "####.", "#..#.", "#..#.", "....."}},
    {1, "B", {"###..", "#..#.", "###..", "#..#.", "###..", "....."}},
    {2, "C", {".###.", "#....", "#....", "#....", ".###.", "....."}},
    {3, "D", {"###..", "#..#.", "#..#.", "#..#.", "###..", "....."}},
    {4, "E", {"####.", "#....", "###..", "#....", "####.", "....."}},
    {5, "F", {"####.", "#....", "###..", "#....", "#....", "....."}},
    {6, "G", {".###.", "#....", "#.##.", "#..#.", ".###.", "....."}},
    {7, "H", {"#..#.", "#..#.", "####.", "#..#.", "#..#.", "....."}},
    {8, "I", {"###..", ".#...", ".#...", ".#...", "###..", "....."}},
    {9, "J", {"..##.", "...#.", "...#.", "#..#.", ".##..", "....."}},
    {10, "K", {"#..#.", "#.#..", "##...", "#.#..", "#..#.", "....."}},
    {11, "L", {"#....", "#....", "#....", "#....", "####.", "....."}},
    {12, "M", {"####.", "#.##.", "#.##.", "#..#.", "#..#.", "....."}},
    {13, "N", {"#..#.", "##.#.", "#.##.", "#..#.", "#..#.", "....."}},
    {14, "O", {".##..", "#..#.", "#..#.", "#..#.", ".##..", "....."}},
    {15, "P", {"###..", "#..#.", "###..", "#....", "#....", "....."}},
    {16, "Q", {".##..", "#..#.", "#..#.", "#.#..", ".#.#.", "....."}},
    {17, "R", {"###..", "#..#.", "###..", "#.#..", "#..#.", "....."}},
    {18, "S", {".###.", "#....", ".##..", "...#.", "###..", "....."}},
    {19, "T", {"###..", ".#...", ".#...", ".#...", ".#...", "....."}},
    {20, "U", {"#..#.", "#..#.", "#..#.", "#..#.", ".##..", "....."}},
    {21, "V", {"#.#..", "#.#..", "#.#..", "#.#..", ".#...", "....."}},
    {22, "W", {"#..#.", "#..#.", "####.", "####.", ".##..", "....."}},
    {23, "X", {"#..#.", "#..#.", ".##..", "#..#.", "#..#.", "....."}},
    {24, "Y", {"#.#..", "#.#..", ".#...", ".#...", ".#...", "....."}},
    {25, "Z", {"####.", "...#.", ".##..", "#....", "####.", "....."}},
    {26, "\"", {"#.#..", "#.#..", ".....", ".....", ".....", "....."}},
    {27, "@", {".##..", "#.##.", "#.##.", "#....", ".###.", "....."}},
    {28, "blank", {".....", ".....", ".....", ".....", ".....", "....."}},
    {29, "0", {".##..", "#.##.", "##.#.", "#..#.", ".##..", "....."}},
    {30, "1", {".#...", "##...", ".#...", ".#...", "###..", "....."}},
    {31, "2", {".##..", "#..#.", "..#..", ".#...", "####.", "....."}},
    {32, "3", {"###..", "...#.", ".##..", "...#.", "###..", "....."}},
    {33, "4", {"..#..", ".##..", "#.#..", "####.", "..#..", "....."}},
    {34, "5", {"####.", "#....", "###..", "...#.", "###..", "....."}},
    {35, "6", {".##..", "#....", "###..", "#..#.", ".##..", "....."}},
    {36, "7", {"####.", "...#.", "..#..", ".#...", ".#...", "....."}},
    {37, "8", {".##..", "#..#.", ".##..", "#..#.", ".##..", "....."}},
    {38, "9", {".##..", "#..#.", ".###.", "...#.", ".##..", "....."}},
    {39, "_", {".....", ".....", ".....", ".....", ".....", "####."}},
    {40, "#", {".#.#.", "####.", ".#.#.", "####.", ".#.#.", "....."}},
    {41, ":", {".....", ".#...", ".....", ".#...", ".....", "....."}},
    {42, "(", {"..#..", ".#...", ".#...", ".#...", "..#..", "....."}},
    {43, ")", {".#...", "..#..", "..#..", "..#..", ".#...", "....."}},
    {44, "-", {".....", ".....", "###..", ".....", ".....", "....."}},
    {45, "'", {".#...", ".#...", ".....", ".....", ".....", "....."}},
    {46, "!", {".#...", ".#...", ".#...", ".....", ".#...", "....."}},
    {47, "&", {".#...", "#.#..", ".#...", "#.#..", ".#.#.", "....."}},
    {48, "+", {".....", ".#...", "###..", ".#...", ".....", "....."}},
    {49, "\\", {"#....", "#....", ".#...", "..#..", "..#..", "....."}},
    {50, "/", {"..#..", "..#..", ".#...", "#....", "#....", "....."}},
    {51, "<", {"..#..", ".#...", "#....", ".#...", "..#..", "....."}},
    {52, "=", {".....", "###..", ".....", "###..", ".....", "....."}},
    {53, ">", {"#....", ".#...", "..#..", ".#...", "#....", "....."}},
    {54, "?", {"###..", "..#..", ".##..", ".....", ".#...", "....."}},
    {55, "%", {"#..#.", "...#.", "..#..", ".#...", "#..#.", "....."}},
    {56, ".", {".....", ".....", ".....", ".....", "##...", "....."}},
    {57, ",", {".....", ".....", ".....", ".....", ".#...", "#...."}},
    {58, ";", {".....", ".#...", ".....", ".#...", ".#...", "#...."}},
    {59, "[", {"##...", "#....", "#....", "#....", "##...", "....."}},
    {60, "]", {".##..", "..#..", "..#..", "..#..", ".##..", "....."}},
    {61, "^", {".#...", "#.#..", ".....", ".....", ".....", "....."}},
    {62, "~", {".....", ".#.#.", "#.#..", ".....", ".....", "....."}},
    {63, "|", {".#...", ".#...", ".#...", ".#...", ".#...", ".#..."}},
    {64, "*", {"#.#..", ".#...", "###..", ".#...", "#.#..", "....."}},
};

// The 3x5 label font of the indicators and the EF/PL buttons (only the letters they need).
struct LabelGlyph {
    char letter;
    std::array<const char*, 5> rows;
};

inline constexpr LabelGlyph kLabelGlyphs[] = {
    {'S', {".##", "#..", ".#.", "..#", "##."}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}}, {'M', {"#.#", "###", "#.#", "#.#", "#.#"}},
    {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'P', {"###", "#.#", "###", "#..", "#.."}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
};

// The seven segments of a 9x13 clock digit, named a (top) clockwise to f, g in the middle.
inline constexpr std::array<const char*, 13> kSegmentMap = {
    ".aaaaaaa.",  //
    "f.......b",  //
    "ff.....bb",  //
    "ff.....bb",  //
    "ff.....bb",  //
    "f.......b",  //
    ".ggggggg.",  //
    "e.......c",  //
    "ee.....cc",  //
    "ee.....cc",  //
    "ee.....cc",  //
    "e.......c",  //
    ".ddddddd.",  //
};

// Lit segments of the digits 0-9; index 10 has none lit.
inline constexpr std::array<const char*, 11> kDigitSegments = {
    "abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg", "",
};

// Symbols of the transport buttons, black on the button face.
struct ButtonSymbol {
    const char* name;
    int width;
    int height;
    const char* const* rows;
};

inline constexpr const char* kPrevSymbol[] = {
    "#...#...#", "#..##..##", "#.###.###", "#########", "#.###.###", "#..##..##", "#...#...#",
};
inline constexpr const char* kPlaySymbol[] = {
    "#....", "##...", "###..", "####.", "#####", "####.", "###..", "##...", "#....",
};
inline constexpr const char* kPauseSymbol[] = {
    "##.##", "##.##", "##.##", "##.##", "##.##", "##.##", "##.##",
};
inline constexpr const char* kStopSymbol[] = {
    "#######", "#######", "#######", "#######", "#######", "#######", "#######",
};
inline constexpr const char* kNextSymbol[] = {
    "#...#...#", "##..##..#", "###.###.#", "#########", "###.###.#", "##..##..#", "#...#...#",
};
inline constexpr const char* kEjectSymbol[] = {
    "....#....", "...###...", "..#####..", ".#######.", "#########", ".........", "#########",
};

// Skin cells 0-5 in order: prev, play, (a spare pause cell), stop, next, load.
inline constexpr ButtonSymbol kSkinSymbols[] = {
    {"prev", 9, 7, kPrevSymbol}, {"play", 5, 9, kPlaySymbol}, {"pause", 5, 7, kPauseSymbol},
    {"stop", 7, 7, kStopSymbol}, {"next", 9, 7, kNextSymbol}, {"load", 9, 7, kEjectSymbol},
};

// The 16-pixel icons are drawn by hand: scaled artwork turns to mush at that size.
// Legend: '.' transparent, 'o' outline, 'b' slate, 'k' LCD black, 'g' lit green, 'w' paper,
// 'f' folded corner, 'n' ink, 'r' red.
inline constexpr std::array<const char*, 16> kProgramIcon16 = {
    "................", ".oooooooooooooo.", "obbbbbbbbbbbbbbo", "obkkkkkkkkkkkkbo",
    "obkkkkkkkkkkkkbo", "obkkkkgggggkkkbo", "obkkkkgkkkgkgkbo", "obkkkkgkkkgkkgbo",
    "obkkkkgkkkgkkgbo", "obkkgggkgggkkgbo", "obkkgggkgggkgkbo", "obkkkkkkkkkkkkbo",
    "obkkkkkkkkkkkkbo", "obbbbbbbbbbbbbbo", ".oooooooooooooo.", "................",
};
inline constexpr std::array<const char*, 16> kSapIcon16 = {
    "..ooooooooo.....", "..owwwwwwwoo....", "..owwwwwwwofo...", "..owwwwwwwoffo..",
    "..owwwwwwwoooo..", "..owwwwwwwwwwo..", "..owwnnnnnwwwo..", "..owwnwwwnwnwo..",
    "..owwnwwwnwwno..", "..owwnwwwnwwno..", "..onnnwnnnwwno..", "..onnnwnnnwnwo..",
    "..owwwwwwwwwwo..", "..owwwwwwwwwwo..", "..owwwwwwwwwwo..", "..oooooooooooo..",
};
inline constexpr std::array<const char*, 16> kPlaylistIcon16 = {
    "..ooooooooo.....", "..owwwwwwwoo....", "..owwwwwwwofo...", "..owwnnnnnoffo..",
    "..owwnwwwnoooo..", "..owwnwwwnwwwo..", "..onnnwnnnwwwo..", "..onnnwnnnwwwo..",
    "..owwwwwwwwwwo..", "..owwwwwwwwwwo..", "..owwrrrwrwwwo..", "..owwrwrwrwwwo..",
    "..owwrrrwrwwwo..", "..owwrwwwrwwwo..", "..owwrwwwrrrwo..", "..oooooooooooo..",
};

}  // namespace nebrik::pictures
