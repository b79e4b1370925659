# Fuzz targets (clang's libFuzzer): the core on the fake platform, with address
# and undefined-behaviour checks. Each tests/fuzz/*_fuzz.cc becomes a program
# and a ctest test that runs it briefly from its seeds.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KEL_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
endif()

set(KEL_FUZZ_TIME 20 CACHE STRING "seconds each fuzz test runs under ctest")
set(KEL_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=undefined -g)

kel_core(kelcore_fuzz ${CMAKE_SOURCE_DIR}/tests/fake)
target_compile_options(kelcore_fuzz PRIVATE -fsanitize=fuzzer-no-link ${KEL_SANITIZE})

file(GLOB KEL_FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cc)
foreach(src ${KEL_FUZZ_TARGETS})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src} ${CMAKE_SOURCE_DIR}/tests/fake/fake_platform.cc ${CMAKE_SOURCE_DIR}/platform/cmdline.cc)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/fake
                             ${CMAKE_SOURCE_DIR}/tests/fuzz)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${KEL_SANITIZE})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer ${KEL_SANITIZE})
  target_link_libraries(${name} PRIVATE kelcore_fuzz)

  # A fresh working corpus per build tree; the seeds are read, never written.
  set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  set(seeds)
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/fuzz/seeds/${name})
    set(seeds ${CMAKE_SOURCE_DIR}/tests/fuzz/seeds/${name})
  endif()
  set(dict)
  if(EXISTS ${CMAKE_SOURCE_DIR}/tests/fuzz/${name}.dict)
    set(dict -dict=${CMAKE_SOURCE_DIR}/tests/fuzz/${name}.dict)
  endif()
  add_test(NAME fuzz.${name}
           COMMAND ${name} -seed=1 -max_total_time=${KEL_FUZZ_TIME} -timeout=10 -rss_limit_mb=2048
                   -max_len=4096 ${dict} ${corpus} ${seeds})
  set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 120)
endforeach()
