# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread model, for std::thread
# and friends). Every program and DLL is linked statically: the posix thread model otherwise needs
# libwinpthread-1.dll (and libstdc++/libgcc DLLs) beside each program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KAVORIND_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KAVORIND_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KAVORIND_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KAVORIND_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KAVORIND_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# CTest runs the Windows programs under wine (the environment chooses the prefix).
find_program(KAVORIND_WINE wine)
if(KAVORIND_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KAVORIND_WINE})
endif()
