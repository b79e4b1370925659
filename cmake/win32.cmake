# The Win32 console build: mingw-w64, linked statically so that kelmoor.exe
# imports only kernel32, user32 and msvcrt; its tests run under wine.
kel_core(kelcore ${CMAKE_SOURCE_DIR}/platform/win32)
add_executable(kelmoor platform/win32/win32.cc platform/cmdline.cc)
target_link_libraries(kelmoor PRIVATE kelcore user32)
target_compile_options(kelmoor PRIVATE -Wall -Wextra -fno-exceptions -fno-rtti)
target_link_options(kelmoor PRIVATE -static -static-libgcc -static-libstdc++)

# The x86_64 program beside the i686 one: the same sources in a build of its own
# (one compiler per CMake build), build/win32/x86_64/kelmoor.exe.
option(KEL_WIN64 "also build the x86_64 program" ON)
if(KEL_WIN64 AND CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  find_program(KEL_MINGW64_CXX x86_64-w64-mingw32-g++)
  if(KEL_MINGW64_CXX)
    include(ExternalProject)
    ExternalProject_Add(kelmoor64
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${CMAKE_BINARY_DIR}/x86_64
      CMAKE_ARGS -G Ninja
                 -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-x86_64.cmake
                 -DKEL_PLATFORM=win32 -DKEL_WIN64=OFF -DBUILD_TESTING=OFF
                 -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      BUILD_COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR}/x86_64 --target kelmoor
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON)
    set(KEL_WIN64_EXE ${CMAKE_BINARY_DIR}/x86_64/kelmoor.exe)
  endif()
endif()

if(BUILD_TESTING)
  # A test-only helper: translates Windows paths for the Linux archivers, and
  # starts kelmoor.exe with a console of a known title, or with none.
  add_executable(kelwin tests/win32/kelwin.c)
  target_link_libraries(kelwin PRIVATE user32)
  target_link_options(kelwin PRIVATE -static -static-libgcc)

  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(WARNING "wine not found: the Win32 tests cannot run")
  endif()
  set(KEL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  # No menu builder: it would write menus and desktop files into $HOME.
  set(KEL_WINE_ENV WINEPREFIX=${KEL_WINEPREFIX} WINEDEBUG=-all DISPLAY=
      WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=)

  # The wine prefix is booted once; its wineserver stays up until the cleanup.
  add_test(NAME win32.wineboot
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/win32/wineboot.sh start ${CMAKE_CROSSCOMPILING_EMULATOR})
  add_test(NAME win32.wineserver-stop
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/win32/wineboot.sh stop ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(win32.wineboot PROPERTIES FIXTURES_SETUP wine TIMEOUT 300
                       ENVIRONMENT "${KEL_WINE_ENV}")
  set_tests_properties(win32.wineserver-stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60
                       ENVIRONMENT "${KEL_WINE_ENV}")

  # Each tests/win32/e2e_*.sh runs as: bash script kelmoor.exe kelwin.exe wine
  file(GLOB KEL_WIN32_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win32/e2e_*.sh)
  foreach(script ${KEL_WIN32_TESTS})
    get_filename_component(name ${script} NAME_WE)
    string(REGEX REPLACE "^e2e_" "" name ${name})
    add_test(NAME win32.${name}
             COMMAND bash ${script} $<TARGET_FILE:kelmoor> $<TARGET_FILE:kelwin> ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_tests_properties(win32.${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300 SKIP_RETURN_CODE 77
                         ENVIRONMENT "${KEL_WINE_ENV}")
    # The title tests look at every top-level window: one at a time.
    if(name STREQUAL "title")
      set_tests_properties(win32.${name} PROPERTIES RESOURCE_LOCK wine-windows)
    endif()
    if(KEL_WIN64_EXE)
      add_test(NAME win64.${name}
               COMMAND bash ${script} ${KEL_WIN64_EXE} $<TARGET_FILE:kelwin> ${CMAKE_CROSSCOMPILING_EMULATOR})
      set_tests_properties(win64.${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300 SKIP_RETURN_CODE 77
                           ENVIRONMENT "${KEL_WINE_ENV}")
      if(name STREQUAL "title")
        set_tests_properties(win64.${name} PROPERTIES RESOURCE_LOCK wine-windows)
      endif()
    endif()
  endforeach()

  # The layer's start that does not wait, the wait for any child, and the layer contract.
  add_executable(kellayer tests/win32/layer.cc tests/win32/contract.cc platform/win32/win32.cc platform/cmdline.cc)
  target_link_libraries(kellayer PRIVATE kelcore user32)
  target_link_options(kellayer PRIVATE -static -static-libgcc -static-libstdc++)
  add_test(NAME win32.layer
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/win32/layer.sh $<TARGET_FILE:kellayer> ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(win32.layer PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300
                       ENVIRONMENT "${KEL_WINE_ENV}")
  # The scratch directories of runs that have ended, removed by a later run.
  add_test(NAME win32.sweep
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/win32/sweep.sh $<TARGET_FILE:kellayer> ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(win32.sweep PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300 SKIP_RETURN_CODE 77
                       ENVIRONMENT "${KEL_WINE_ENV}")
  # The layer contract table (tests/layer_contract.h), as the other layers run it.
  add_test(NAME win32.contract
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/win32/contract.sh $<TARGET_FILE:kellayer> ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(win32.contract PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300 SKIP_RETURN_CODE 77
                       ENVIRONMENT "${KEL_WINE_ENV}")

  # The import table: nothing beside Windows itself.
  add_test(NAME win32.imports
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/win32/imports.sh ${CMAKE_OBJDUMP} $<TARGET_FILE:kelmoor> ${KEL_WIN64_EXE})
endif()
