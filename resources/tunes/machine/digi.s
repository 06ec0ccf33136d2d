; SPDX-License-Identifier: GPL-3.0-or-later
; TYPE D. INIT never returns: once a scan line it writes X, counting up, to AUDC1 and Y,
; counting down, to AUDC2, and it checks that the carry it set survives; AUDC3 is written only
; when it does not. PLAYER counts its calls in AUDF4 and spoils A, X, Y and the flags.
        .include "hw.inc"
        .zeropage
calls:  .res 1
        .code
        jmp init                ; INIT 2000
        jmp play                ; PLAYER 2003
init:   ldx #0
        ldy #0
loop:   stx AUDC1
        sty AUDC2
        inx
        dey
        sec
        sta WSYNC
        bcs loop
        sta AUDC3
        jmp loop
play:   inc calls
        lda calls
        sta AUDF4
        ldx #$AA
        ldy #$33
        clc
        sed
        rts
