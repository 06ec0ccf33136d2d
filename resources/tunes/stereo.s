; SPDX-License-Identifier: GPL-3.0-or-later
; Two POKEYs, one tone each: 440 Hz on the left chip, 990 Hz on the right one.
.include "pokey.inc"
.include "entry.inc"
.include "envelope.inc"
TUNE_ENTRY init, play

.segment "ZEROPAGE"
tick:   .res 1

.segment "CODE"
init:   SILENCE_POKEY $D200
        SILENCE_POKEY $D200 + RIGHT
        lda #AUDF_440HZ
        sta AUDF1
        lda #AUDF_990HZ
        sta AUDF1 + RIGHT
        lda #0
        sta tick
        rts

play:   DECAY_NOTE 25
        sta AUDC1
        sta AUDC1 + RIGHT
        rts
