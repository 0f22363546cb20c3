# Shared helpers for the layer libraries, tests and benchmarks.
#
# Every layer folder is one library whose sources are globbed, so adding a file
# to a layer needs no CMake edit. Rerun of the glob happens at build time
# (CONFIGURE_DEPENDS).

function(vidhouse_compile_options target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic
    # The seeded bundle opening and the stable hash must give the same bits on
    # the game and the backend: no contraction of a*b+c into fma, no fast-math.
    -ffp-contract=off -fno-fast-math)
  if(VIDHOUSE_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# vidhouse_layer(<name> [DEPS <targets...>] [EXCLUDE <regex>])
# Creates vidhouse_<name> from every .cpp below the current folder.
function(vidhouse_layer name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(sources)
    add_library(vidhouse_${name} STATIC ${sources})
    target_include_directories(vidhouse_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(vidhouse_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    vidhouse_compile_options(vidhouse_${name})
  else()
    add_library(vidhouse_${name} INTERFACE)
    target_include_directories(vidhouse_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(vidhouse_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# vidhouse_test_suite(<name> DEPS <targets...>)
# One GoogleTest executable per tests/<name> folder, each test registered with CTest.
function(vidhouse_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(vidhouse_${name}_tests ${sources} ${PROJECT_SOURCE_DIR}/tests/support/test_environment.cpp)
  target_compile_definitions(vidhouse_${name}_tests PRIVATE
    VIDHOUSE_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VIDHOUSE_TEST_BUILD_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(vidhouse_${name}_tests PRIVATE ${ARG_DEPS} vidhouse_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  vidhouse_compile_options(vidhouse_${name}_tests)
  gtest_discover_tests(vidhouse_${name}_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${name})
endfunction()

# vidhouse_bench(<name> <source> DEPS <targets...>)
function(vidhouse_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(bench_${name} ${source})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} vidhouse_bench_support benchmark::benchmark)
  vidhouse_compile_options(bench_${name})
endfunction()
