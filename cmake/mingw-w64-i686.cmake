# Cross-compiling for 32-bit Windows (i686) with Debian's mingw-w64: the
# same choices as for 64-bit (mingw-w64.cmake), with the i686 compilers.
# The program then needs libgcc_s_dw2-1.dll (DWARF-2 unwinding) beside it
# where the 64-bit one needs libgcc_s_seh-1.dll.
set(PRALIX_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
