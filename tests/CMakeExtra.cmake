# The tool's tests run the built tool: building them builds it too.
if(TARGET test_tools_anigif AND TARGET anigif)
  add_dependencies(test_tools_anigif anigif)
endif()
if(TARGET test_tools_anigif AND TARGET anigif-net)
  add_dependencies(test_tools_anigif anigif-net)
endif()

# The rules of `anigif play` are tested without a window.
if(TARGET test_tools_anigif_play AND TARGET anigif_play_rules)
  target_link_libraries(test_tools_anigif_play PRIVATE anigif_play_rules)
endif()
if(TARGET test_tools_anigif AND TARGET anigif-play)
  include(GNUInstallDirs)
  add_dependencies(test_tools_anigif anigif-play)
  file(RELATIVE_PATH play_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
       ${CMAKE_INSTALL_FULL_LIBEXECDIR}/velmora/anigif-play)
  target_compile_definitions(test_tools_anigif PRIVATE VELMORA_PLAY_FROM_BIN="${play_from_bin}")
endif()

# scripts/run's choice is checked against the built player's own answer.
if(TARGET test_scripts AND TARGET velmora)
  add_dependencies(test_scripts velmora)
  target_compile_definitions(test_scripts PRIVATE VELMORA_PLAYER_BINARY="$<TARGET_FILE:velmora>")
endif()
