# A layer is one shared library made of every source under its folder. Shared, so that every
# component's registration runs even when only scene files name the component. New files join the
# build without editing lists; the include root is the repository so paths read
# "engine/core/GameObject.h". A layer with no sources yet is an interface library.
function(ah_layer name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_library(${name} SHARED ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
  ah_layer_check(${name} ${dir})
endfunction()

# The layer's includes are checked before it compiles (cmake/CheckLayers.cmake): an include of a
# layer above, or of a backend library outside the engine, fails the build.
function(ah_layer_check name dir)
  get_filename_component(layer ${dir} NAME)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.hpp)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.layers-checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DLAYERS=${layer} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking the includes of ${layer}/"
    VERBATIM)
  add_custom_target(${name}_layers DEPENDS ${stamp})
  add_dependencies(${name} ${name}_layers)
endfunction()

# The keyword a layer's own dependencies take (INTERFACE until it has sources).
function(ah_layer_link name)
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    list(TRANSFORM ARGN REPLACE "^(PUBLIC|PRIVATE)$" "INTERFACE")
  endif()
  target_link_libraries(${name} ${ARGN})
endfunction()

# One test binary per layer, registered with CTest test by test.
function(ah_test_binary name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} ah_test_support GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "AH_CONTENT_DIR=${AH_CONTENT_DIR};AH_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
  add_dependencies(${name} ah_content afterhours)
endfunction()
