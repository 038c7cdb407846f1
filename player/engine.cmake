# The engine: the movie reader (format/), display lists and playheads (timeline/), the action
# machine (actions/), redraw (redraw/: what changed, what shows, drawing it, the backdrop) and
# the Player behind player.h (player_impl.h: its state; player.cpp, buttons.cpp,
# inspection.cpp: its parts).
add_library(ws_player STATIC
  ${CMAKE_CURRENT_LIST_DIR}/format/reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format/jpeg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline/stage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline/bounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timeline/value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/actions/machine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/actions/stack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/actions/arithmetic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/actions/strings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/actions/control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/actions/movie_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/actions/properties.cpp
  ${CMAKE_CURRENT_LIST_DIR}/actions/target_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diagnostics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/buttons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/redraw/drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/redraw/backdrop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inspection.cpp)
target_include_directories(ws_player PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ws_player PUBLIC ZLIB::ZLIB ws_model ws_raster)
# The platform's JPEG decoder behind gfx/jpeg_decoder.h (platform/).
target_link_libraries(ws_player PUBLIC ws_jpeg_decoder)
