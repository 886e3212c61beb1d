# Cross-compiling Zentile for 64-bit Windows with clang and lld, against the same
# MinGW-w64 headers, C++ runtime and import libraries as the GCC build.
# ZENTILE_MINGW_THREADS picks the runtime's thread model: posix (the default, which
# std::thread needs, as in the tests) or win32 (no winpthread in the image, for a
# program that starts no thread; clang-mingw-w64-x86_64-win32.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

if(NOT ZENTILE_MINGW_THREADS)
  set(ZENTILE_MINGW_THREADS posix)
endif()
set(_target x86_64-w64-windows-gnu)
# The C++ runtime is GCC's, in the folder of whichever MinGW-w64 GCC the system has
# (12-posix on Debian 12, 14-posix on Debian 13): its compiler names it.
execute_process(
  COMMAND x86_64-w64-mingw32-gcc-${ZENTILE_MINGW_THREADS} -print-libgcc-file-name
  OUTPUT_VARIABLE _libgcc OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE _libgcc_rc)
if(NOT _libgcc_rc EQUAL 0 OR NOT EXISTS "${_libgcc}")
  message(FATAL_ERROR
    "x86_64-w64-mingw32-gcc-${ZENTILE_MINGW_THREADS} names no libgcc (${_libgcc}); "
    "scripts/install-deps.sh installs it")
endif()
get_filename_component(_gcc_lib "${_libgcc}" DIRECTORY)
set(_sysroot /usr/x86_64-w64-mingw32)

set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${_target})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${_target})
# The resource compiler and the binary tools of the GCC build: the resources
# then come out byte for byte as they do there. The archiver is LLVM's, which
# indexes the bitcode that link-time optimisation puts into the libraries.
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_OBJCOPY x86_64-w64-mingw32-objcopy CACHE FILEPATH "")
set(CMAKE_STRIP x86_64-w64-mingw32-strip CACHE FILEPATH "")
set(CMAKE_AR llvm-ar CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib CACHE FILEPATH "")

set(CMAKE_C_FLAGS_INIT "-isystem ${_sysroot}/include")
set(CMAKE_CXX_FLAGS_INIT
  "-isystem ${_gcc_lib}/include/c++ -isystem ${_gcc_lib}/include/c++/x86_64-w64-mingw32 -isystem ${_sysroot}/include")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${_gcc_lib} -L${_sysroot}/lib")
if(ZENTILE_MINGW_THREADS STREQUAL "posix")
  # The static C++ runtime then needs winpthread, which clang's driver does not add
  # by itself; lld searches every archive whatever its place on the command line.
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -lpthread")
endif()

set(CMAKE_FIND_ROOT_PATH ${_sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
