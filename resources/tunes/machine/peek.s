; SPDX-License-Identifier: GPL-3.0-or-later
; Reads the address the test put in `address` and writes the value to AUDF1.
        .include "hw.inc"
        .zeropage
address: .res 2
        .code
        ldy #0
        lda (address),y
        sta AUDF1
        jam
