# tarmo_sources(<var> <dir>): every .cpp and .c under <dir>, into <var>.
function(tarmo_sources var dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  set(${var} ${srcs} PARENT_SCOPE)
endfunction()

# tarmo_library(<name>): the static library tarmo_<name> from every .cpp
# under the folder <name>.
function(tarmo_library name)
  tarmo_sources(srcs ${PROJECT_SOURCE_DIR}/${name})
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(tarmo_${name} STATIC ${srcs})
  target_include_directories(tarmo_${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# tarmo_test_suite(<name> <libs...>): the test program test_<name> from
# every .cpp under tests/<name>, linked with GoogleTest and the given
# libraries. Each test case becomes one CTest test. Tests find the source
# and build trees through tests/testing/build_dirs.h.
function(tarmo_test_suite name)
  tarmo_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${ARGN} tarmo_testing GTest::gtest GTest::gmock)
  gtest_discover_tests(test_${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "TARMO_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# tarmo_luabind_folders(<folder>...): the sanitizer's alignment check is
# left out for the sources of these folders, the only ones that include
# luabind. luabind builds its objects inside Lua's userdata, which Lua 5.2
# aligns to 8 bytes, while the object's buffer is declared with the largest
# alignment (16); it holds only pointers, so the 8 bytes suffice, but the
# check would end every test that hands a script an object.
function(tarmo_luabind_folders)
  if(NOT TARMO_SANITIZE)
    return()
  endif()
  foreach(folder ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
    set_source_files_properties(${srcs} PROPERTIES COMPILE_OPTIONS -fno-sanitize=alignment)
  endforeach()
endfunction()
