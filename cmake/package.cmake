# Installation and the Debian package of the native build.
include(GNUInstallDirs)

# The package depends on libc alone; the hardening flags go in where the linker takes them.
include(CheckLinkerFlag)
foreach(flag -static-libstdc++ -static-libgcc -Wl,-z,relro,-z,now)
  string(MAKE_C_IDENTIFIER "KEL_LINKER_TAKES${flag}" takes)
  check_linker_flag(CXX "${flag}" ${takes})
  if(${takes})
    target_link_options(kelmoor PRIVATE ${flag})
  endif()
endforeach()
if(TARGET kelposix)
  target_compile_definitions(kelposix PRIVATE _FORTIFY_SOURCE=2)
endif()

install(TARGETS kelmoor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Man pages and the changelog go in compressed, as Debian keeps them.
set(KEL_GZ_DIR ${CMAKE_BINARY_DIR}/gz)
set(KEL_GZ_FILES)
foreach(pair "doc/kelmoor.1;kelmoor.1.gz" "doc/kelmoor.cfg.5;kelmoor.cfg.5.gz" "doc/changelog;changelog.gz")
  list(GET pair 0 src)
  list(GET pair 1 out)
  add_custom_command(OUTPUT ${KEL_GZ_DIR}/${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_GZ_DIR}
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/${src} > ${KEL_GZ_DIR}/${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/${src} VERBATIM)
  list(APPEND KEL_GZ_FILES ${KEL_GZ_DIR}/${out})
endforeach()
add_custom_target(kel_compressed_docs ALL DEPENDS ${KEL_GZ_FILES})

install(FILES ${KEL_GZ_DIR}/kelmoor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KEL_GZ_DIR}/kelmoor.cfg.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES ${KEL_GZ_DIR}/changelog.gz doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB KEL_EXAMPLE_CONFIGS ${CMAKE_SOURCE_DIR}/examples/*.cfg)
install(FILES ${KEL_EXAMPLE_CONFIGS} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(PROGRAMS examples/make-area.sh DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples OPTIONAL)
install(PROGRAMS examples/jlha-add DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# How to run it nightly: a cron.d line and a systemd service with its timer.
install(FILES examples/kelmoor.cron examples/kelmoor.service examples/kelmoor.timer
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelmoor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kelmoor developers <kelmoor@users.noreply.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "zip, unzip, unar, p7zip-full, arj, arc")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keep FILES.BBS and FILE_ID.DIZ descriptions in step")
set(CPACK_PACKAGE_DESCRIPTION "kelmoor works on the file areas of bulletin board systems. It copies the
description of each file from a directory's description list (FILES.BBS)
into the archive's own description file (FILE_ID.DIZ), and the other way
round, by starting the archivers that its configuration names for each
file extension, such as Info-ZIP zip and unzip. It runs unattended and
reports every step on the console and in an activity log.")
include(CPack)
