; SPDX-License-Identifier: GPL-3.0-or-later
; A steady 660 Hz tone for exactly 100 frames (2 s on PAL), then every voice at volume 0.
.include "pokey.inc"
.include "entry.inc"
TUNE_ENTRY init, play

PLAY_FRAMES = 100

.segment "ZEROPAGE"
frames: .res 1

.segment "CODE"
init:   SILENCE_POKEY $D200
        lda #AUDF_660HZ
        sta AUDF1
        lda #PURE | 12
        sta AUDC1
        lda #0
        sta frames
        rts

play:   lda frames
        cmp #PLAY_FRAMES
        bcc playing
        lda #0              ; the end: silence, and stay here
        sta AUDC1
        rts
playing:
        inc frames
        rts
