; SPDX-License-Identifier: GPL-3.0-or-later
; Switches between 440 Hz and 880 Hz every 25 player calls. With FASTPLAY 156 the player runs
; 100 times a second, so the pitch changes every 0.25 s (every 0.5 s if FASTPLAY were lost).
.include "pokey.inc"
.include "entry.inc"
TUNE_ENTRY init, play

CALLS_PER_NOTE = 25

.segment "ZEROPAGE"
calls:  .res 1
high:   .res 1

.segment "CODE"
init:   SILENCE_POKEY $D200
        lda #AUDF_440HZ
        sta AUDF1
        lda #PURE | 12
        sta AUDC1
        lda #0
        sta calls
        sta high
        rts

play:   inc calls
        lda calls
        cmp #CALLS_PER_NOTE
        bne done
        lda #0
        sta calls
        lda high
        eor #1
        sta high
        tax
        lda pitch, x
        sta AUDF1
done:   rts

.segment "RODATA"
pitch:  .byte AUDF_440HZ, AUDF_880HZ
