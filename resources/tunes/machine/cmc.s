; SPDX-License-Identifier: GPL-3.0-or-later
; TYPE C, loaded from PLAYER+3 on (the header says PLAYER 1FFD). The set-up entry writes what
; it was given: for A = $70, X and Y (MUSIC) to AUDF1 and AUDC1; for A = 0, A and X (the song)
; to AUDF2 and AUDC2. The play entry counts its calls in AUDF4.
        .include "hw.inc"
        .zeropage
calls:  .res 1
        .code
        jmp setup               ; PLAYER+3
        jmp play                ; PLAYER+6
setup:  cmp #$70
        bne song
        stx AUDF1
        sty AUDC1
        rts
song:   sta AUDF2
        stx AUDC2
        rts
play:   inc calls
        lda calls
        sta AUDF4
        rts
