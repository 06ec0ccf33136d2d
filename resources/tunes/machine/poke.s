; SPDX-License-Identifier: GPL-3.0-or-later
; Writes `value` to the address the test put in `address`.
        .include "hw.inc"
        .zeropage
address: .res 2
value:   .res 1
        .code
        ldy #0
        lda value
        sta (address),y
        jam
