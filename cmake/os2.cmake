# The OS/2 build: platform/os2 on the DOSCALLS stand-in of platform/os2/standin,
# a host program that runs the OS/2 layer. With an OS/2 toolchain the layer
# would link against the system's DOSCALLS instead of the stand-in.
kel_core(kelcore ${CMAKE_SOURCE_DIR}/platform/os2)

add_library(kelos2 OBJECT platform/os2/os2.cc platform/cmdline.cc)
target_include_directories(kelos2 PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/os2)
target_compile_options(kelos2 PRIVATE -fno-exceptions -fno-rtti -Wall -Wextra)

add_library(kelstandin OBJECT platform/os2/standin/standin.cc)
target_include_directories(kelstandin PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/os2)
target_compile_options(kelstandin PRIVATE -Wall -Wextra)

add_executable(kelmoor platform/os2/main.cc $<TARGET_OBJECTS:kelos2> $<TARGET_OBJECTS:kelstandin>)
target_include_directories(kelmoor PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/os2)
target_link_libraries(kelmoor PRIVATE kelcore)
target_compile_options(kelmoor PRIVATE -Wall -Wextra)

if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  include(GoogleTest)

  # One test program per tests/os2/*_test.cc: the layer on the stand-in with
  # the OS/2 core; standin_test checks the stand-in on its own.
  file(GLOB KEL_OS2_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/os2/*_test.cc)
  foreach(src ${KEL_OS2_TESTS})
    get_filename_component(name ${src} NAME_WE)
    if(name STREQUAL "standin_test")
      add_executable(os2_${name} ${src} $<TARGET_OBJECTS:kelstandin>)
    else()
      add_executable(os2_${name} ${src} $<TARGET_OBJECTS:kelos2> $<TARGET_OBJECTS:kelstandin>)
      target_link_libraries(os2_${name} PRIVATE kelcore)
    endif()
    target_include_directories(os2_${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/os2)
    target_link_libraries(os2_${name} PRIVATE GTest::gtest GTest::gtest_main)
    gtest_discover_tests(os2_${name} TEST_PREFIX os2. DISCOVERY_TIMEOUT 30)
  endforeach()

  # End-to-end: each tests/os2/*.sh runs build/os2/kelmoor with real zip and unzip.
  file(GLOB KEL_OS2_E2E CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/os2/*.sh)
  foreach(script ${KEL_OS2_E2E})
    get_filename_component(name ${script} NAME_WE)
    if(NOT name MATCHES "^lib")
      add_test(NAME os2.e2e.${name} COMMAND bash ${script} $<TARGET_FILE:kelmoor>)
      set_tests_properties(os2.e2e.${name} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
    endif()
  endforeach()
endif()
