# tarmo_sources(<var> <dir> <exclude>...): every .cpp and .c under <dir>,
# leaving out the subfolders named in <exclude>, into <var>.
function(tarmo_sources var dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  foreach(sub ${ARGN})
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${sub}/")
  endforeach()
  set(${var} ${srcs} PARENT_SCOPE)
endfunction()

# tarmo_library(<name> [FOLDER <folder>] [EXCLUDE <subfolder>...]): the
# static library tarmo_<name> from every .cpp under <folder> (default: the
# folder <name>), leaving out the subfolders named after EXCLUDE, which are
# libraries of their own.
function(tarmo_library name)
  cmake_parse_arguments(ARG "" "FOLDER" "EXCLUDE" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${name})
  endif()
  tarmo_sources(srcs ${PROJECT_SOURCE_DIR}/${ARG_FOLDER} ${ARG_EXCLUDE})
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(tarmo_${name} STATIC ${srcs})
  target_include_directories(tarmo_${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# tarmo_test_suite(<name> <libs...> [FOLDER <folder>] [EXCLUDE <subfolder>...]):
# the test program test_<name> from every .cpp under tests/<folder> (default:
# tests/<name>), leaving out the subfolders named after EXCLUDE, which have
# test programs of their own; linked with GoogleTest and the given libraries.
# Each test case becomes one CTest test. Tests find the source and build trees
# through tests/testing/build_dirs.h.
function(tarmo_test_suite name)
  cmake_parse_arguments(ARG "" "FOLDER" "EXCLUDE" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${name})
  endif()
  tarmo_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER} ${ARG_EXCLUDE})
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${ARG_UNPARSED_ARGUMENTS} tarmo_testing GTest::gtest GTest::gmock)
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
