# The tool's tests run the built tool: building them builds it too.
if(TARGET test_tools_anigif AND TARGET anigif)
  add_dependencies(test_tools_anigif anigif)
endif()
