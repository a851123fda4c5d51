# Compiles every source of source/engine for aarch64 with COMPILER (Debian's aarch64-linux-gnu-g++),
# two at a time, into OUTPUT_DIR; fails on the first error or warning.
if(NOT COMPILER)
  message(FATAL_ERROR "aarch64-linux-gnu-g++ not found: scripts/install-deps.sh installs it")
endif()

file(GLOB sources ${SOURCE_DIR}/engine/*.cpp)
file(MAKE_DIRECTORY ${OUTPUT_DIR})
set(modules audio_basics audio_formats audio_processors core data_structures events graphics gui_basics
  gui_extra)
set(flags -std=c++20 -O2 -Wall -Wextra -Wshadow -Wno-unused-parameter -Werror
  -DJUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 -DLINUX=1 -DNDEBUG=1 -I${SOURCE_DIR} -I${JUCE_MODULES_DIR})
foreach(module IN LISTS modules)
  list(APPEND flags -DJUCE_MODULE_AVAILABLE_juce_${module}=1)
endforeach()

# execute_process runs its commands side by side: two compilers at a time.
list(LENGTH sources count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  list(GET sources ${i} first)
  get_filename_component(firstName ${first} NAME)
  set(commands COMMAND ${COMPILER} ${flags} -c ${first} -o ${OUTPUT_DIR}/${firstName}.o)
  set(names ${firstName})
  math(EXPR j "${i} + 1")
  if(j LESS count)
    list(GET sources ${j} second)
    get_filename_component(secondName ${second} NAME)
    list(APPEND commands COMMAND ${COMPILER} ${flags} -c ${second} -o ${OUTPUT_DIR}/${secondName}.o)
    list(APPEND names ${secondName})
  endif()
  execute_process(${commands} RESULTS_VARIABLE results ERROR_VARIABLE errors)
  foreach(result IN LISTS results)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${names} did not compile for aarch64:\n${errors}")
    endif()
  endforeach()
  message(STATUS "compiled for aarch64: ${names}")
endforeach()
