; SPDX-License-Identifier: GPL-3.0-or-later
; Three subsongs for the failure paths: the first plays a steady 660 Hz tone; the second halts
; the 6502 in INIT; the third plays the tone and halts the 6502 in its 256th PLAYER call (about
; 5 s in, after any trial play at load time).
.include "pokey.inc"
.include "entry.inc"
TUNE_ENTRY init, play

.segment "ZEROPAGE"
song:   .res 1
calls:  .res 1

.segment "CODE"
init:   sta song
        cmp #1
        bne tone
        .byte $02           ; an opcode that halts the 6502
tone:   SILENCE_POKEY $D200
        lda #AUDF_660HZ
        sta AUDF1
        lda #PURE | 12
        sta AUDC1
        lda #0
        sta calls
        rts

play:   lda song
        cmp #2
        bne done
        inc calls
        bne done
        .byte $02           ; the 256th call halts
done:   rts
