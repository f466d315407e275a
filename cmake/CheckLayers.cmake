# Fails when a layer includes what lies above it or a backend library the engine keeps to itself.
#   cmake -DROOT=<repo> [-DLAYERS="engine;kits"] [-DSTAMP=<file>] -P cmake/CheckLayers.cmake
# The build runs it per layer before compiling the layer; CI runs it over every layer.
# Backend include paths are private to ah_engine as well, but some of these headers sit directly
# in /usr/include, so only reading the includes catches them all.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: ROOT is the repository folder")
endif()
if(NOT LAYERS)
  set(LAYERS engine kits game)
endif()

set(backend_headers
  "^SDL" "^GL/" "^GLES" "^EGL/" "^KHR/" "^epoxy/"
  "^AL/" "^al\\.h$" "^alc\\.h$" "^efx\\.h$"
  "^bullet/" "^bt[A-Z]" "^LinearMath/" "^BulletCollision/" "^BulletDynamics/" "^BulletSoftBody/"
  "^recastnavigation/" "^Recast" "^Detour"
  "^sqlite3"
  "^ft2build\\.h$" "^freetype/")

# The world's staging calls belong to the core.
set(core_private "^engine/core/WorldPlumbing\\.h$")
set(forbidden_engine "^kits/" "^game/")
set(forbidden_kits "^game/" ${core_private} ${backend_headers})
set(forbidden_game ${core_private} ${backend_headers})

set(violations "")
foreach(layer IN LISTS LAYERS)
  if(NOT DEFINED forbidden_${layer})
    message(FATAL_ERROR "CheckLayers: unknown layer \"${layer}\"")
  endif()
  file(GLOB_RECURSE files "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.hpp" "${ROOT}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
      foreach(pattern IN LISTS forbidden_${layer})
        if(header MATCHES "${pattern}")
          file(RELATIVE_PATH rel "${ROOT}" "${file}")
          if(pattern IN_LIST backend_headers)
            set(why "a backend library, reached only through engine classes")
          elseif(pattern IN_LIST core_private)
            set(why "the world's plumbing, private to engine/core")
          else()
            set(why "${layer}/ sits below it")
          endif()
          string(APPEND violations "  ${rel}: #include ${header}: ${why}\n")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Layer violations:\n${violations}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
