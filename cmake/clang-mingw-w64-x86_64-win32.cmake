# The shipped exe: clang and lld with the win32 thread model of the MinGW-w64 C++
# runtime, whose static libraries bring no winpthread (the program starts no thread).
set(ZENTILE_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw-w64-x86_64.cmake)
