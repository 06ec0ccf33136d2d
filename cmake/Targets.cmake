# Settings every library and program of the player's own code shares.

# Qt targets: signals and slots without the bare keywords, and moc run on the target's headers.
function(nebrik_qt_defaults target)
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()
