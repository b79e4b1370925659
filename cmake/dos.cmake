# The 16-bit DOS build: the host g++ emits real-mode code with -m16 (a 386 or
# later); our own start-up, runtime and linker script make an MZ .EXE of it.
enable_language(ASM)
find_program(KEL_LD ld REQUIRED)
find_program(KEL_OBJCOPY objcopy REQUIRED)

set(KEL_DOS_FLAGS
  -m16 -march=i386 -Os -ffreestanding -nostdlib -fno-pie -fno-pic
  -fno-stack-protector -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections
  -fno-tree-loop-distribute-patterns --param=min-pagesize=0 -fno-delete-null-pointer-checks
  -mpreferred-stack-boundary=2 -mregparm=3)
set(KEL_DOS_CXX_FLAGS -fno-exceptions -fno-rtti -fno-threadsafe-statics -Wall -Wextra)
set(KEL_DOS_LAYER platform/dos/start.S platform/dos/dos.cc platform/dos/runtime.cc)
set(KEL_DOS_SCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/kelmoor.ld)

# kel_dos_program(NAME EXE SOURCES...): a DOS program EXE (in the build
# directory) from the DOS layer and SOURCES, with target NAME building it.
function(kel_dos_program name exe)
  add_library(${name}_objects OBJECT ${KEL_DOS_LAYER} ${ARGN})
  target_include_directories(${name}_objects PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/dos)
  target_compile_options(${name}_objects PRIVATE ${KEL_DOS_FLAGS}
    $<$<COMPILE_LANGUAGE:CXX>:${KEL_DOS_CXX_FLAGS}>)
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${name}.elf)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${exe})
  add_custom_command(OUTPUT ${out}
    COMMAND ${KEL_LD} -m elf_i386 -T ${KEL_DOS_SCRIPT} --gc-sections
            -Map=${CMAKE_CURRENT_BINARY_DIR}/${name}.map -o ${elf} $<TARGET_OBJECTS:${name}_objects>
    COMMAND ${KEL_OBJCOPY} -O binary ${elf} ${out}
    DEPENDS ${name}_objects $<TARGET_OBJECTS:${name}_objects> ${KEL_DOS_SCRIPT}
    COMMAND_EXPAND_LISTS
    COMMENT "Linking DOS program ${exe}")
  add_custom_target(${name} ALL DEPENDS ${out})
endfunction()

kel_dos_program(kelmoor KELMOOR.EXE ${KEL_CORE_SOURCES})

if(BUILD_TESTING)
  # Test programs standing in for archivers inside DOS.
  kel_dos_program(dos_args ARGS.EXE tests/dos/args.cc)
  kel_dos_program(dos_mkdiz MKDIZ.EXE tests/dos/mkdiz.cc)
  kel_dos_program(dos_arcadd ARCADD.EXE tests/dos/arcadd.cc)
  kel_dos_program(dos_layer LAYER.EXE tests/dos/layer.cc text/arguments.cc)
  # The program again, telling at its end how much of its stack it used.
  kel_dos_program(dos_stack STACK.EXE ${KEL_CORE_SOURCES})
  target_compile_definitions(dos_stack_objects PRIVATE KEL_DOS_STACK_REPORT)

  find_program(KEL_DOSBOX dosbox)
  find_program(KEL_MFORMAT mformat)
  file(GLOB KEL_DOS_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/dos/test_*.sh)
  foreach(script ${KEL_DOS_TESTS})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME dos.${name} COMMAND bash ${script} ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(dos.${name} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
  endforeach()

  # Benchmark: the stack depth of runs in both directions, printed.
  add_test(NAME dos.bench_stack COMMAND bash ${CMAKE_SOURCE_DIR}/tests/dos/bench_stack.sh ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(dos.bench_stack PROPERTIES TIMEOUT 300)

  # The segment sizes of the program, printed (the link already refuses > 64 KB).
  add_test(NAME dos.segments COMMAND bash ${CMAKE_SOURCE_DIR}/tests/dos/segments.sh
           ${CMAKE_CURRENT_BINARY_DIR}/kelmoor.elf)
endif()
