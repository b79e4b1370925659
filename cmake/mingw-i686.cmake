# Cross build for Windows with Debian's mingw-w64 i686 compilers; tests run under wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KEL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
