# Helpers shared by every folder of the build.

# Warnings are errors on our own code only, never on the libraries we include.
function(jl_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Werror)
endfunction()

# jl_engine_module(<name> [DEPS <targets>...])
# Builds every .cpp of engine/<name>/ into the static library engine_<name>.
function(jl_engine_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(engine_${name} STATIC ${sources})
  target_include_directories(engine_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(engine_${name} PUBLIC ${ARG_DEPS})
  jl_warnings(engine_${name})
endfunction()

# What every test of the sanitizer build runs with, on top of the sanitizers' defaults: leak checking, with
# libraries kept loaded to the end (tests/support/KeepLibrariesLoaded.cpp) and the GL driver's own leaks
# suppressed by library name (tests/lsan.supp).
set(JL_TEST_ENV "")
if(JL_SANITIZE AND JL_BUILD_TESTS)
  add_library(jl_keep_libraries_loaded SHARED ${PROJECT_SOURCE_DIR}/tests/support/KeepLibrariesLoaded.cpp)
  # It is preloaded into the uninstrumented programs a test runs too (cmake), so it needs no sanitizer.
  target_compile_options(jl_keep_libraries_loaded PRIVATE -fno-sanitize=all)
  target_link_options(jl_keep_libraries_loaded PRIVATE -fno-sanitize=all)
  set_target_properties(jl_keep_libraries_loaded PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(preload ${CMAKE_BINARY_DIR}/tests/libjl_keep_libraries_loaded.so)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC's sanitizer runtime is a shared library, which must come first of everything preloaded.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so OUTPUT_VARIABLE asan_runtime
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(preload "${asan_runtime}:${preload}")
  endif()
  # GCC 12's leak check crashed in some test processes, its tracer faulting as it scanned the dynamic
  # thread-local blocks it records by intercepting __tls_get_addr; with that interception off it does not,
  # and a leak in our own code is reported as before.
  set(JL_TEST_ENV "LD_PRELOAD=${preload}"
                  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0")
endif()

# jl_test(<name> DEPS <targets>... [SOURCES <files>...])
# One GoogleTest executable per folder of tests/, discovered by ctest: every .cpp of the folder that calls
# it, and any shared helpers named in SOURCES.
function(jl_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${name}: no .cpp in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  # Every test binary fails a test that misuses the engine (tests/support/MisuseFailsTests.cpp).
  add_executable(${name} ${sources} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/MisuseFailsTests.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} engine_core GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  jl_warnings(${name})
  # Every test runs headless: offscreen video, the dummy audio driver, two llvmpipe threads. The variables
  # go through a launcher because a list of them does not survive test discovery's property passing.
  set(launcher /usr/bin/env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
               JL_ASSETS=${PROJECT_SOURCE_DIR}/assets ${JL_TEST_ENV})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  if(TARGET jl_keep_libraries_loaded)
    add_dependencies(${name} jl_keep_libraries_loaded)  # test discovery runs the binary as soon as it links
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
endfunction()

# jl_bench(<name> SOURCES <files>... DEPS <targets>...)
# A benchmark executable bench_<name> in <build>/bench, run by `make bench`. Each prints its figures as
# `BENCH <name> <value> <unit>` lines.
function(jl_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  jl_warnings(bench_${name})
endfunction()
