# Cross-compiles the plug-in for 64-bit ARM Linux on a Debian x86-64 machine, with Debian's
# g++-aarch64-linux-gnu and the arm64 builds of the libraries installed beside the native ones
# (multiarch: `dpkg --add-architecture arm64`). scripts/cross-aarch64.sh installs them and
# builds; by hand:
#
#   cmake -S . -B build-aarch64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#         -DTESSARO_BUILD_TESTS=OFF
#
# Not part of the test run: it is a manual check that the whole plug-in still builds for aarch64.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries and headers come from the arm64 multiarch directories only; programs (pkg-config,
# ninja) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/lib/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# JUCE's CMake package is the host's: its juceaide (run at configure and build time) must be an
# x86-64 program. The modules it points at are plain sources, the same for every architecture.
if(NOT JUCE_DIR)
  file(GLOB _tessaro_host_juce_dir LIST_DIRECTORIES true /usr/lib/x86_64-linux-gnu/cmake/JUCE-*)
  if(_tessaro_host_juce_dir)
    list(GET _tessaro_host_juce_dir 0 _tessaro_host_juce_dir)
    set(JUCE_DIR "${_tessaro_host_juce_dir}" CACHE PATH "The host's JUCE CMake package")
  endif()
endif()

# The LV2 bundle's Turtle files are written after linking by a helper that loads the built plug-in,
# so both are aarch64 programs: they run under Debian's qemu-user-static, which finds the arm64
# loader and libraries in the multiarch directories.
find_program(TESSARO_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(TESSARO_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${TESSARO_QEMU_AARCH64}")
endif()
