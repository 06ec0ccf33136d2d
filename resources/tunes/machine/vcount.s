; SPDX-License-Identifier: GPL-3.0-or-later
; Reads VCOUNT once a scan line, near the line's end, and writes what it read to AUDF1.
        .include "hw.inc"
        .code
loop:   lda VCOUNT
        sta AUDF1
        sta WSYNC
        jmp loop
