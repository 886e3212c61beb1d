# Cross-compiling Zentile for 64-bit Windows with clang and lld, against the same
# MinGW-w64 headers, C++ runtime and import libraries as the GCC build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_target x86_64-w64-windows-gnu)
set(_gcc_lib /usr/lib/gcc/x86_64-w64-mingw32/12-posix)
set(_sysroot /usr/x86_64-w64-mingw32)

set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${_target})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${_target})
# The resource compiler and the binary tools of the GCC build: the resources
# then come out byte for byte as they do there.
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_OBJCOPY x86_64-w64-mingw32-objcopy CACHE FILEPATH "")
set(CMAKE_STRIP x86_64-w64-mingw32-strip CACHE FILEPATH "")
set(CMAKE_AR x86_64-w64-mingw32-ar CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-ranlib CACHE FILEPATH "")

set(CMAKE_C_FLAGS_INIT "-isystem ${_sysroot}/include")
set(CMAKE_CXX_FLAGS_INIT
  "-isystem ${_gcc_lib}/include/c++ -isystem ${_gcc_lib}/include/c++/x86_64-w64-mingw32 -isystem ${_sysroot}/include")
# The static C++ runtime needs winpthread, which clang's driver does not add by
# itself; lld searches every archive whatever its place on the command line.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${_gcc_lib} -L${_sysroot}/lib -lpthread")

set(CMAKE_FIND_ROOT_PATH ${_sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
