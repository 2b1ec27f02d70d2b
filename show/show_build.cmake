# The bundled show, built from source: the generators write its pictures,
# scenes, list files and music into the build folder, `miraveld bake` bakes
# the hall's lightmaps, and `miraveld pack` packs all but the music into the
# show's password-protected archive. Each step reruns only when its
# generator (or, for the baker, its sources) or its input changes.
set(SHOW_DIR ${CMAKE_BINARY_DIR}/bundled-show)    # the playable show folder
set(SHOW_DATA ${CMAKE_BINARY_DIR}/show-data)      # generated, packed into the archive
set(SHOW_BAKED ${CMAKE_BINARY_DIR}/show-baked)    # the baker's lightmaps, packed too
set(SHOW_PASSWORD ${CMAKE_SOURCE_DIR}/show/password.txt)

set(SHOW_TEXTURES marble.jpg stone.tga column.tga bronze.tga wood.tga tiles.jpg emblem.tga
    glass.tga hell.jpg spark.tga title.jpg credits.tga clouds_near.tga clouds_far.tga
    caption_hall.tga caption_shadows.tga caption_fire.tga caption_descent.tga caption_rays.tga)
list(TRANSFORM SHOW_TEXTURES PREPEND ${SHOW_DATA}/)
add_custom_command(OUTPUT ${SHOW_TEXTURES}
  COMMAND make_show_textures ${SHOW_DATA}
  DEPENDS make_show_textures
  COMMENT "Generating the show's pictures")

set(SHOW_SCENES hall.3ds hall_open.txt stage.3ds stage_drawn.txt stage_casters.txt temple.3ds)
list(TRANSFORM SHOW_SCENES PREPEND ${SHOW_DATA}/)
add_custom_command(OUTPUT ${SHOW_SCENES}
  COMMAND make_show_scenes ${SHOW_DATA}
  DEPENDS make_show_scenes
  COMMENT "Generating the show's scenes")

add_custom_command(OUTPUT ${SHOW_DIR}/show_music.ogg
  COMMAND make_show_music ${SHOW_DIR}
  DEPENDS make_show_music
  COMMENT "Rendering the show's music")

# The baker's output names are not known before it runs (the number of
# atlases follows from the scene), so a stamp stands for them; the folder is
# emptied first so that no atlas of an earlier bake is packed.
file(GLOB SHOW_BAKER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/tools/bake.cpp ${CMAKE_SOURCE_DIR}/src/bake/*.cpp
     ${CMAKE_SOURCE_DIR}/src/bake/*.h)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/show-baked.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SHOW_BAKED}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SHOW_BAKED}
  COMMAND miraveld bake ${SHOW_DATA}/hall.3ds -o ${SHOW_BAKED}/hall.lm
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/show-baked.stamp
  DEPENDS ${SHOW_DATA}/hall.3ds ${SHOW_BAKER_SOURCES}
  COMMENT "Baking the hall's lightmaps")

add_custom_command(OUTPUT ${SHOW_DIR}/miraveld.dat
  COMMAND miraveld pack --solid --password-file ${SHOW_PASSWORD} -o ${SHOW_DIR}/miraveld.dat ${SHOW_DATA} ${SHOW_BAKED}
  DEPENDS ${SHOW_TEXTURES} ${SHOW_SCENES} ${CMAKE_BINARY_DIR}/show-baked.stamp ${SHOW_PASSWORD}
  COMMENT "Packing the show's archive")

add_custom_command(OUTPUT ${SHOW_DIR}/script.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/show/script.txt ${SHOW_DIR}/script.txt
  DEPENDS ${CMAKE_SOURCE_DIR}/show/script.txt)

add_custom_target(show ALL DEPENDS ${SHOW_DIR}/miraveld.dat ${SHOW_DIR}/script.txt ${SHOW_DIR}/show_music.ogg)

# tests/show and tests/web play the built show, and bench/recording times
# frames of it.
foreach(target test_show test_web bench_recording bench_web_player)
  if(TARGET ${target})
    add_dependencies(${target} show)
    target_compile_definitions(${target} PRIVATE MIRAVELD_SHOW_DIR="${SHOW_DIR}")
  endif()
endforeach()
