cmake_minimum_required(VERSION 3.25)
# Fails when code outside the GL layer calls GL or GLU itself or includes a
# GL header: every call goes through gl:: (src/gl), so that the es backend
# sees all of them. DIRS: the folders to scan (;-separated); the layer's own
# folder, src/gl, is left out, and so is what matches EXCLUDE (a regex).
foreach(dir ${DIRS})
  file(GLOB_RECURSE found ${dir}/*.cpp ${dir}/*.h)
  list(APPEND files ${found})
endforeach()
list(FILTER files EXCLUDE REGEX "/src/gl/")
if(EXCLUDE)
  list(FILTER files EXCLUDE REGEX "${EXCLUDE}")
endif()
foreach(file ${files})
  file(STRINGS ${file} lines REGEX "(^|[^A-Za-z0-9_:.>])glu?[A-Z][A-Za-z0-9_]* *\\(|#include <GL/")
  foreach(line ${lines})
    # Comments may name GL's functions.
    string(REGEX REPLACE "//.*" "" code "${line}")
    if(code MATCHES "(^|[^A-Za-z0-9_:.>])glu?[A-Z][A-Za-z0-9_]* *\\(|#include <GL/")
      string(STRIP "${line}" line)
      list(APPEND violations "${file}: ${line}")
    endif()
  endforeach()
endforeach()
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "GL called outside the GL layer (use gl::, gl/gl.h):\n  ${text}")
endif()
