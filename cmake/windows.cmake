# The Windows build: one WatchSaver.scr, cross-built with MinGW-w64, and its tests under Wine.
# Included by the top-level CMakeLists.txt when the toolchain targets Windows
# (cmake/mingw-w64-x86_64.cmake). Only what the .scr needs is built: the saver, the clock
# driver, the player component and the engine, the shared platform pieces and platform/win32.
# The build-time tools run on the host: they and the files they made (the stored window
# description with the movie) come from a native build tree, WS_HOST_BUILD_DIR.
set(WS_HOST_BUILD_DIR "" CACHE PATH "Native build tree of this project (its build-time tools)")
if(NOT WS_HOST_BUILD_DIR)
  message(FATAL_ERROR "the Windows build needs -DWS_HOST_BUILD_DIR=<native build tree>")
endif()
get_filename_component(WS_HOST_BUILD_DIR ${WS_HOST_BUILD_DIR} ABSOLUTE BASE_DIR ${CMAKE_BINARY_DIR})

# ws_host_tool(NAME PATH): the native build's executable PATH (relative to its tree) as NAME.
function(ws_host_tool name path)
  set(location ${WS_HOST_BUILD_DIR}/${path})
  if(NOT EXISTS ${location})
    message(FATAL_ERROR "${location} is missing: build the native tree first")
  endif()
  add_executable(${name} IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${location})
endfunction()
ws_host_tool(ws_embed_bytes tools/build/ws_embed_bytes)
ws_host_tool(ws_make_program_icon authoring/program_icon/ws_make_program_icon)

# The stored window description, as the native build wrote it.
set(ws_form_block ${WS_HOST_BUILD_DIR}/generated/form.bin)
if(NOT EXISTS ${ws_form_block})
  message(FATAL_ERROR "${ws_form_block} is missing: build the native tree first")
endif()
add_custom_target(ws_form_block)
set_property(GLOBAL PROPERTY WS_FORM_BLOCK ${ws_form_block})

# Windows 7 and later; Unicode calls.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE NOMINMAX
                        WIN32_LEAN_AND_MEAN)

add_subdirectory(gfx)
add_subdirectory(player)
add_subdirectory(platform)
add_subdirectory(movie)
add_subdirectory(clock)
add_subdirectory(saver)
add_subdirectory(hack)
add_subdirectory(app)
if(WS_TESTS)
  enable_testing()
  add_subdirectory(tests/win32)
endif()
