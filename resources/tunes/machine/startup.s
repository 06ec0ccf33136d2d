; SPDX-License-Identifier: GPL-3.0-or-later
; TYPE B. INIT writes the registers it was entered with to POKEY: A (the song) to AUDF1, X to
; AUDC1, Y to AUDF2, P (as PHP pushes it) to AUDC2, S to AUDF3. PLAYER counts its calls in
; AUDF4.
        .include "hw.inc"
        .zeropage
calls:  .res 1
        .code
        jmp init                ; INIT 2000
        jmp play                ; PLAYER 2003
init:   sta AUDF1
        stx AUDC1
        sty AUDF2
        php
        pla
        sta AUDC2
        tsx
        stx AUDF3
        rts
play:   inc calls
        lda calls
        sta AUDF4
        rts
