# SPDX-License-Identifier: GPL-3.0-or-later
# Settings every library and program of the player's own code shares.

# Qt targets: signals and slots without the bare keywords, moc run on the target's headers, and
# no silent conversions between bytes and text: a file name stays bytes until it is decoded on
# purpose, and every literal says whether it is Latin-1 or UTF-8.
function(nebrik_qt_defaults target)
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()
