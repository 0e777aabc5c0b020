# The tool's tests run the built tool: building them builds it too.
if(TARGET test_tools_anigif AND TARGET anigif)
  add_dependencies(test_tools_anigif anigif)
endif()
# scripts/run's choice is checked against the built player's own answer.
if(TARGET test_scripts AND TARGET velmora)
  add_dependencies(test_scripts velmora)
  target_compile_definitions(test_scripts PRIVATE VELMORA_PLAYER_BINARY="$<TARGET_FILE:velmora>")
endif()
