; SPDX-License-Identifier: GPL-3.0-or-later
; "Demo Loop" by the Nebrik team: the first tune a newcomer hears.
;
; A minor / C major at 125 beats a minute (6 frames a sixteenth on PAL), 28 bars, about 54 s,
; then from the top again:
;   intro  4 bars  Am F C G          broken chords, bass, light drums
;   A      8 bars  (Am F C G) x 2    the tune
;   B      8 bars  F G Em Am Dm G C E  the answer, rising to the dominant
;   A'     8 bars  (Am F C G) x 2    the tune again, closing on G back to the intro
.include "entry.inc"
.include "engine.inc"
TUNE_ENTRY init, play

FRAMES_PER_STEP = 6

.segment "CODE"
init:   jmp engine_init
play:   jmp engine_play

.segment "RODATA"

order_starts:   .addr lead_order, bass_order, drum_order

; ---- instruments ---------------------------------------------------------------------------

SINGING = 0 * ENV_LENGTH    ; lead instruments: offsets into lead_env
PLUCKED = 1 * ENV_LENGTH

lead_env:
        .byte  7,  9, 10, 10,  9,  9,  8,  8,  8,  8,  8,  8,  7,  7,  7,  7
        .byte  7,  7,  7,  7,  7,  7,  6,  6,  6,  6,  6,  6,  6,  6,  5,  5
        .byte  8,  7,  6,  5,  5,  4,  4,  3,  3,  3,  2,  2,  2,  2,  2,  2
        .byte  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1
bass_env:
        .byte 10,  9,  9,  8,  8,  8,  7,  7,  7,  7,  7,  7,  6,  6,  6,  6
        .byte  6,  6,  6,  6,  6,  6,  6,  6,  5,  5,  5,  5,  5,  5,  5,  5

KICK  = 1                   ; drum sounds
SNARE = 2
HAT   = 3
drum_audf:
        .byte 255, 200, 230, 255, 255, 255,   0,   0     ; kick: a thud, then a falling tone
        .byte  12,  12,  14,  14,  16,  16,  18,  18     ; snare: bright noise
        .byte   1,   1,   1,   1,   0,   0,   0,   0     ; hat: a short hiss
drum_audc:
        .byte NOISE | 11, PURE | 10, PURE | 8, PURE | 6, PURE | 4, PURE | 2, 0, 0
        .byte NOISE | 10, NOISE | 8, NOISE | 7, NOISE | 5, NOISE | 4, NOISE | 3, NOISE | 2, NOISE | 1
        .byte NOISE | 5, NOISE | 3, NOISE | 2, NOISE | 1, 0, 0, 0, 0

; ---- order lists (every list adds up to 28 bars) ------------------------------------------

lead_order:
        ORDER intro_chords, 0
        ORDER tune_a1, 0
        ORDER tune_a2, 0
        ORDER answer_b1, 0
        ORDER answer_b2, 0
        ORDER tune_a1, 0
        ORDER tune_a2_close, 0
        ORDER_END

.macro ROUND groove
        ORDER groove, TO_A
        ORDER groove, TO_F
        ORDER groove, TO_C
        ORDER groove, TO_G
.endmacro
bass_order:
        ROUND bass_dotted                           ; intro
        ROUND bass_dotted                           ; A
        ROUND bass_dotted
        ORDER bass_straight, TO_F                   ; B
        ORDER bass_straight, TO_G
        ORDER bass_straight, TO_E
        ORDER bass_straight, TO_A
        ORDER bass_straight, TO_D
        ORDER bass_straight, TO_G
        ORDER bass_straight, TO_C
        ORDER bass_straight, TO_E
        ROUND bass_dotted                           ; A'
        ROUND bass_dotted
        ORDER_END

.macro FOUR_BARS first
        ORDER first, 0
        ORDER beat, 0
        ORDER beat, 0
        ORDER fill, 0
.endmacro
drum_order:
        ORDER light_beat, 0                         ; intro
        ORDER light_beat, 0
        ORDER light_beat, 0
        ORDER fill, 0
        FOUR_BARS crash_beat                        ; A
        FOUR_BARS beat
        FOUR_BARS crash_beat                        ; B
        FOUR_BARS beat
        FOUR_BARS crash_beat                        ; A'
        FOUR_BARS beat
        ORDER_END

; ---- patterns ------------------------------------------------------------------------------

; Bass grooves in C, transposed to each chord's root.
bass_dotted:
        .byte C2, D8, C2, D8, C3, S8, C2, D8, C2, D8, C3, S8, END
bass_straight:
        .byte C2, S8, C3, S8, C2, S8, C3, S8, C2, S8, C3, S8, C2, S8, C3, S8, END

light_beat:
        .byte KICK, S8, HAT, S8, HAT, S8, HAT, S8, KICK, S8, HAT, S8, HAT, S8, HAT, S8, END
beat:
        .byte KICK, S8, HAT, S8, SNARE, S8, HAT, S8, KICK, S8, KICK, S8, SNARE, S8, HAT, S8, END
crash_beat:                                         ; opens a section: a snare on the one
        .byte KICK, S16, SNARE, S16, HAT, S8, SNARE, S8, HAT, S8
        .byte KICK, S8, KICK, S8, SNARE, S8, HAT, S8, END
fill:
        .byte KICK, S8, HAT, S8, SNARE, S8, HAT, S8, KICK, S8
        .byte SNARE, S16, SNARE, S16, SNARE, S16, SNARE, S16, SNARE, S8, END

intro_chords:                                       ; Am F C G, broken
        .byte INSTR, PLUCKED
        .byte A4, S8, C5, S8, E5, S8, C5, S8, A4, S8, C5, S8, E5, S8, A5, S8
        .byte F4, S8, A4, S8, C5, S8, A4, S8, F4, S8, A4, S8, C5, S8, F5, S8
        .byte E4, S8, G4, S8, C5, S8, G4, S8, E4, S8, G4, S8, C5, S8, E5, S8
        .byte D4, S8, G4, S8, B4, S8, G4, S8, D5, S8, B4, S8, G4, S8, D4, S8
        .byte END

tune_a1:
        .byte INSTR, SINGING
        .byte E5, Q, D5, S8, C5, S8, D5, S8, E5, S8, A4, Q          ; Am
        .byte C5, Q, A4, S8, C5, S8, F5, DQ, E5, S8                 ; F
        .byte E5, Q, D5, S8, C5, S8, G4, Q, C5, Q                   ; C
        .byte D5, DQ, B4, S8, G4, Q, R, Q                           ; G
        .byte END
tune_a2:
        .byte E5, Q, D5, S8, C5, S8, D5, S8, E5, S8, A5, Q          ; Am
        .byte A5, Q, G5, S8, F5, S8, E5, Q, C5, Q                   ; F
        .byte D5, S8, E5, S8, G5, Q, E5, S8, D5, S8, C5, Q          ; C
        .byte B4, DQ, C5, S8, D5, H                                 ; G
        .byte END
answer_b1:
        .byte A4, S8, C5, S8, F5, Q, F5, S8, E5, S8, F5, Q          ; F
        .byte G5, Q, F5, S8, E5, S8, D5, H                          ; G
        .byte G4, S8, B4, S8, E5, Q, G5, Q, E5, Q                   ; Em
        .byte A5, DQ, G5, S8, E5, H                                 ; Am
        .byte END
answer_b2:
        .byte F5, S8, E5, S8, D5, Q, A4, Q, D5, Q                   ; Dm
        .byte B4, S8, C5, S8, D5, Q, G5, Q, F5, Q                   ; G
        .byte E5, Q, G5, Q, C6, Q, G5, Q                            ; C
        .byte Gs5, DQ, B5, S8, E5, H                                ; E
        .byte END
tune_a2_close:
        .byte E5, Q, D5, S8, C5, S8, D5, S8, E5, S8, A5, Q          ; Am
        .byte A5, Q, G5, S8, F5, S8, E5, Q, C5, Q                   ; F
        .byte D5, S8, E5, S8, G5, Q, E5, S8, D5, S8, C5, Q          ; C
        .byte B4, DQ, A4, S8, G4, Q, R, Q                           ; G, and round again
        .byte END
