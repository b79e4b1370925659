# The native build: platform/posix, unit tests on the fake platform, end-to-end tests.
kel_core(kelcore ${CMAKE_SOURCE_DIR}/platform/posix)
# The layer without main(), so its own tests can link it.
add_library(kelposix OBJECT platform/posix/posix.cc)
target_include_directories(kelposix PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/posix)
target_compile_options(kelposix PRIVATE -Wall -Wextra)
add_executable(kelmoor platform/posix/main.cc $<TARGET_OBJECTS:kelposix>)
target_link_libraries(kelmoor PRIVATE kelcore)
target_compile_options(kelmoor PRIVATE -Wall -Wextra)
# What the program never calls is left out of it: fewer of its pages are mapped.
target_compile_options(kelcore PRIVATE -ffunction-sections -fdata-sections)
target_compile_options(kelposix PRIVATE -ffunction-sections -fdata-sections)
target_link_options(kelmoor PRIVATE -Wl,--gc-sections)
# The benchmark's spawn-only anchor (bench/run.sh builds it).
add_executable(kelmoor_floor EXCLUDE_FROM_ALL bench/floor.c)
target_compile_options(kelmoor_floor PRIVATE -O2 -Wall -Wextra)

if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  include(GoogleTest)

  # The core again, on the fake platform of tests/fake (DOS-family paths).
  kel_core(kelcore_fake ${CMAKE_SOURCE_DIR}/tests/fake)
  add_library(kelfake OBJECT tests/fake/fake_platform.cc platform/cmdline.cc)
  target_include_directories(kelfake PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/fake)

  # And a second time with the DOS build's facts (tests/fake/dos: a CR alone ends a
  # line, 16-bit numbers, small tables, one program at a time), as the DOS program
  # links it, so those branches are tested without dosbox.
  kel_core(kelcore_fakedos ${CMAKE_SOURCE_DIR}/tests/fake/dos)
  add_library(kelfakedos OBJECT tests/fake/fake_platform.cc platform/cmdline.cc)
  target_include_directories(kelfakedos PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/fake/dos)

  # One test program per *_test.cc of tests/, and its DOS twin (dos.* tests); the
  # JOBS tests have none, the DOS program having no archivers side by side.
  file(GLOB KEL_UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cc)
  foreach(src ${KEL_UNIT_TESTS})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src} $<TARGET_OBJECTS:kelfake>)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/fake)
    target_link_libraries(${name} PRIVATE kelcore_fake GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
    if(NOT name STREQUAL "jobs_test")
      add_executable(${name}_dos ${src} $<TARGET_OBJECTS:kelfakedos>)
      target_include_directories(${name}_dos PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/fake/dos
                                 ${CMAKE_SOURCE_DIR}/tests/fake)
      target_link_libraries(${name}_dos PRIVATE kelcore_fakedos GTest::gtest GTest::gtest_main)
      gtest_discover_tests(${name}_dos TEST_PREFIX dos. DISCOVERY_TIMEOUT 30)
    endif()
  endforeach()

  # The POSIX layer itself, on the real file system.
  add_executable(posix_layer_test tests/posix/posix_layer_test.cc $<TARGET_OBJECTS:kelposix>)
  target_link_libraries(posix_layer_test PRIVATE kelcore GTest::gtest GTest::gtest_main)
  gtest_discover_tests(posix_layer_test DISCOVERY_TIMEOUT 30)

  # End-to-end tests: each tests/e2e/*.sh runs the real program with real archivers.
  file(GLOB KEL_E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.sh)
  foreach(script ${KEL_E2E_TESTS})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME e2e.${name} COMMAND bash ${script} $<TARGET_FILE:kelmoor>)
    set_tests_properties(e2e.${name} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
  endforeach()
  # Safe runs on a shared machine, with the sysop as root and as an ordinary user;
  # exit code 77 is a case the machine cannot run (skipped, and said so).
  foreach(script shared files overlap)
    foreach(role root user)
      add_test(NAME e2e.safety.${script}.${role}
               COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/safety/${script}.sh $<TARGET_FILE:kelmoor> ${role})
      set_tests_properties(e2e.safety.${script}.${role} PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
    endforeach()
  endforeach()

endif()

if(KEL_FUZZ)
  include(cmake/fuzz.cmake)
endif()
