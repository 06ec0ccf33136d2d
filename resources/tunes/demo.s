; Placeholder until the real demo tune lands: one decaying 440 Hz note every half second.
.include "pokey.inc"
.include "entry.inc"
.include "envelope.inc"
TUNE_ENTRY init, play
.segment "ZEROPAGE"
tick:   .res 1
.segment "CODE"
init:   SILENCE_POKEY $D200
        lda #AUDF_440HZ
        sta AUDF1
        lda #0
        sta tick
        rts
play:   DECAY_NOTE 25
        sta AUDC1
        rts
