# The browser build (make web): the engine's portable core and the browser
# platform, compiled with Emscripten into build-web/player/ beside the page
# of web/. It uses none of Emscripten's ports (they download at build time):
# JPEG comes from stb_image, the GL layer draws on its es backend only, and
# what needs a native library (recording, the GTK dialogs, SDL2_mixer,
# FreeType, inotify, libpng) stays out.
set(WEB_LAYERS common math gl datalib script media anim scene render fx platform player)
set(WEB_SOURCES)
foreach(layer ${WEB_LAYERS})
  file(GLOB layer_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${layer}/*.cpp)
  list(APPEND WEB_SOURCES ${layer_sources})
endforeach()
list(FILTER WEB_SOURCES EXCLUDE REGEX "/src/platform/sdl_[a-z_]+\\.cpp$")
list(REMOVE_ITEM WEB_SOURCES
  ${CMAKE_SOURCE_DIR}/src/player/main.cpp
  ${CMAKE_SOURCE_DIR}/src/player/png_file.cpp
  ${CMAKE_SOURCE_DIR}/src/player/file_watch.cpp
  ${CMAKE_SOURCE_DIR}/src/player/font.cpp
  ${CMAKE_SOURCE_DIR}/src/media/jpeg_reader.cpp)

# Header-only libraries from Debian (stb_image, nlohmann/json): only their
# own folders are put on the include path, not the native system headers
# around them.
set(WEB_INCLUDE_DIR ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${WEB_INCLUDE_DIR})
foreach(header stb/stb_image.h nlohmann)
  if(NOT EXISTS /usr/include/${header})
    message(FATAL_ERROR "/usr/include/${header} is missing (scripts/bootstrap installs libstb-dev and nlohmann-json3-dev)")
  endif()
  get_filename_component(name ${header} NAME)
  file(CREATE_LINK /usr/include/${header} ${WEB_INCLUDE_DIR}/${name} SYMBOLIC)
endforeach()

add_executable(miraveld ${WEB_SOURCES})
target_include_directories(miraveld PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_include_directories(miraveld SYSTEM PRIVATE ${WEB_INCLUDE_DIR})
target_compile_definitions(miraveld PRIVATE MIRAVELD_GL_ES_ONLY=1)

# The page loads build-web/player/miraveld.js, which fetches miraveld.wasm
# beside it; main runs when the page calls it with the player's command
# line, after it has put the show's files in the in-memory file system.
set(WEB_PLAYER_DIR ${CMAKE_BINARY_DIR}/player)
set_target_properties(miraveld PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WEB_PLAYER_DIR} SUFFIX ".js")
target_link_options(miraveld PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=callMain,FS,ccall
  -sENVIRONMENT=web)
# The page and its glue go beside the player.
file(GLOB WEB_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
foreach(page_file ${WEB_PAGE_FILES})
  get_filename_component(name ${page_file} NAME)
  add_custom_command(OUTPUT ${WEB_PLAYER_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${page_file} ${WEB_PLAYER_DIR}/${name}
    DEPENDS ${page_file})
  list(APPEND WEB_PAGE_OUTPUTS ${WEB_PLAYER_DIR}/${name})
endforeach()
add_custom_target(web_page ALL DEPENDS ${WEB_PAGE_OUTPUTS})
