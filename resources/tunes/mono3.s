; SPDX-License-Identifier: GPL-3.0-or-later
; Three subsongs, each one decaying pure tone at its own pitch (440, 660, 880 Hz), one note
; every half second: easy to tell apart by ear and by the peak of a spectrum.
.include "pokey.inc"
.include "entry.inc"
.include "envelope.inc"
TUNE_ENTRY init, play

.segment "ZEROPAGE"
tick:   .res 1

.segment "CODE"
init:   cmp #3
        bcc known
        lda #0
known:  pha
        SILENCE_POKEY $D200
        pla
        tax
        lda pitches, x
        sta AUDF1
        lda #0
        sta tick
        rts

play:   DECAY_NOTE 25
        sta AUDC1
        rts

.segment "RODATA"
pitches: .byte AUDF_440HZ, AUDF_660HZ, AUDF_880HZ
