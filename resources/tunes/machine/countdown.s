; SPDX-License-Identifier: GPL-3.0-or-later
; TYPE S. INIT sets the countdown at $45 to 2 and watches the counter at $B07B: each time it
; moves, INIT writes it to AUDF1 and sets the countdown to 3 again.
        .include "hw.inc"
COUNTDOWN = $45
COUNTER   = $B07B
        .zeropage
seen:   .res 1
        .code
        lda #2                  ; INIT 2000
        sta COUNTDOWN
        lda COUNTER
        sta seen
poll:   lda COUNTER
        cmp seen
        beq poll
        sta seen
        sta AUDF1
        lda #3
        sta COUNTDOWN
        jmp poll
