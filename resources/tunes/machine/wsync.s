; SPDX-License-Identifier: GPL-3.0-or-later
; Burns 5 cycles per count in `delay`, then writes WSYNC between two POKEY writes: AUDF2 marks
; the cycle before the WSYNC write, AUDF1 is written 3 cycles after the CPU goes on.
        .include "hw.inc"
        .zeropage
delay:  .res 1
        .code
        ldx delay
wait:   dex
        bne wait
        sta AUDF2
        sta WSYNC
        sta AUDF1
        jam
