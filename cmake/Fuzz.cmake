# SPDX-License-Identifier: GPL-3.0-or-later
# NEBRIK_FUZZ: every library is built with coverage for libFuzzer and with AddressSanitizer and
# UndefinedBehaviorSanitizer, and fuzz/ adds one fuzzer per input the player takes from outside.
# Only clang has libFuzzer. Build just the fuzzers (target nebrik_fuzzers) in a build folder of
# their own; scripts/fuzz.sh does it.
if(NOT NEBRIK_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "NEBRIK_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
endif()
if(NEBRIK_SANITIZE OR NEBRIK_TSAN)
  message(FATAL_ERROR "NEBRIK_FUZZ brings its own sanitizers; leave NEBRIK_SANITIZE and NEBRIK_TSAN off")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
  -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
