# SPDX-License-Identifier: GPL-3.0-or-later
# Warnings on for our own targets; NEBRIK_WERROR turns them into errors.
function(nebrik_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
  if(NEBRIK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
