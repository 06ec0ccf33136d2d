; SPDX-License-Identifier: GPL-3.0-or-later
; Starts the POKEY timers with the AUDCTL and AUDF values the test put in zero page, enables
; the IRQs of `irqMask` and idles; every IRQ is acknowledged and marked by a write to AUDC4.
        .include "hw.inc"
        .zeropage
audctl:  .res 1
audf:    .res 4
irqMask: .res 1
        .code
        lda #<irq
        sta IRQVEC
        lda #>irq
        sta IRQVEC+1
        lda audctl
        sta AUDCTL
        lda audf
        sta AUDF1
        lda audf+1
        sta AUDF2
        lda audf+2
        sta AUDF3
        lda audf+3
        sta AUDF4
        sta STIMER
        lda irqMask
        sta IRQEN
        cli
idle:   jmp idle

irq:    pha
        lda #0
        sta IRQEN
        lda irqMask
        sta IRQEN
        sta AUDC4
        pla
        rti
