; SPDX-License-Identifier: GPL-3.0-or-later
; POKEY timer 1 at 15 kHz with AUDF1 = 3 raises an IRQ every 4 scan lines; the handler, found
; through $FFFE, counts them in AUDC1. INIT does not clear the I flag: it must be clear already.
; Built twice: as TYPE D, INIT idles in a loop of its own; with RETURNS, as TYPE B, INIT
; returns and the machine idles. PLAYER counts its calls in AUDF4.
        .include "hw.inc"
        .zeropage
irqs:   .res 1
calls:  .res 1
        .code
        jmp init                ; INIT 2000
        jmp play                ; PLAYER 2003
init:   lda #<irq
        sta IRQVEC
        lda #>irq
        sta IRQVEC+1
        lda #1
        sta AUDCTL
        lda #3
        sta AUDF1
        sta STIMER
        lda #1
        sta IRQEN
.ifdef RETURNS
        rts
.else
spin:   jmp spin
.endif
irq:    pha
        lda #0
        sta IRQEN
        lda #1
        sta IRQEN
        inc irqs
        lda irqs
        sta AUDC1
        pla
        rti
play:   inc calls
        lda calls
        sta AUDF4
        rts
