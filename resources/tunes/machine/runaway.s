; SPDX-License-Identifier: GPL-3.0-or-later
; Routines that never return or stop the CPU, chosen by the header's addresses.
        .include "hw.inc"
        .code
forever: jmp forever            ; 2000: never returns
         rts                    ; 2003: returns at once
stuck:   jmp stuck              ; 2004: never returns
         .byte $12              ; 2007: a JAM opcode
