# SPDX-License-Identifier: GPL-3.0-or-later
# The machine's fixtures: small programs that time, count and report through POKEY writes.
# Raw programs (loaded at $2000 by the machine tests) and SAP tunes of every type land in
# ${CMAKE_BINARY_DIR}/bin/tunes/machine. Included at the end of resources/tunes/CMakeLists.txt.
set(machine_src ${CMAKE_CURRENT_LIST_DIR})
set(machine_out ${tunes_dir}/machine)
set(machine_files)

# machine_program(NAME SOURCE [ca65 options]): SOURCE.s -> machine/NAME.bin
function(machine_program name source)
  set(obj ${CMAKE_CURRENT_BINARY_DIR}/machine-${name}.o)
  set(bin ${machine_out}/${name}.bin)
  add_custom_command(OUTPUT ${bin}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${machine_out}
    COMMAND ${CA65} ${ARGN} -I ${machine_src} -o ${obj} ${machine_src}/${source}.s
    COMMAND ${LD65} -C ${machine_src}/machine.cfg -o ${bin} ${obj}
    DEPENDS ${machine_src}/${source}.s ${machine_src}/hw.inc ${machine_src}/machine.cfg
    COMMENT "Assembling machine fixture ${name}"
    VERBATIM)
  set(machine_files ${machine_files} ${bin} PARENT_SCOPE)
endfunction()

# machine_sap(FILE PROGRAM HEADER LINES...): machine/PROGRAM.bin -> machine/FILE
function(machine_sap file program)
  set(bin ${machine_out}/${program}.bin)
  add_custom_command(OUTPUT ${machine_out}/${file}
    COMMAND nebrik-sapwrap --out ${machine_out}/${file} --bin ${bin} --load 2000 --
      "AUTHOR \"Nebrik team\"" ${ARGN}
    DEPENDS nebrik-sapwrap ${bin}
    COMMENT "Wrapping machine fixture ${file}"
    VERBATIM)
  set(machine_files ${machine_files} ${machine_out}/${file} PARENT_SCOPE)
endfunction()

foreach(program wsync vcount timer peek poke startup cmc digi countdown runaway)
  machine_program(${program} ${program})
endforeach()
machine_program(irq-returns irq -D RETURNS)
machine_program(irq-loops irq)

machine_sap(startup.sap startup "NAME \"Start-up\"" "SONGS 3" "TYPE B" "INIT 2000" "PLAYER 2003")
machine_sap(cmc.sap cmc "NAME \"CMC\"" "SONGS 2" "TYPE C" "PLAYER 1FFD" "MUSIC 3456")
machine_sap(digi.sap digi "NAME \"Digi\"" "TYPE D" "INIT 2000" "PLAYER 2003" "FASTPLAY 156")
machine_sap(irq-d.sap irq-loops "NAME \"IRQ D\"" "TYPE D" "INIT 2000" "PLAYER 2003")
machine_sap(irq-b.sap irq-returns "NAME \"IRQ B\"" "TYPE B" "INIT 2000" "PLAYER 2003")
machine_sap(countdown.sap countdown "NAME \"Countdown\"" "TYPE S" "INIT 2000")
machine_sap(init-forever.sap runaway "TYPE B" "INIT 2000" "PLAYER 2003")
machine_sap(player-forever.sap runaway "TYPE B" "INIT 2003" "PLAYER 2004")
machine_sap(setup-forever.sap runaway "TYPE C" "PLAYER 1FFD" "MUSIC 2003")
machine_sap(init-loops-d.sap runaway "TYPE D" "INIT 2000" "PLAYER 2003")
machine_sap(player-jams.sap runaway "TYPE B" "INIT 2003" "PLAYER 2007")
machine_sap(player-loops-d.sap runaway "TYPE D" "INIT 2003" "PLAYER 2004")

add_custom_target(nebrik_machine_tunes DEPENDS ${machine_files})
add_dependencies(nebrik_tunes nebrik_machine_tunes)
