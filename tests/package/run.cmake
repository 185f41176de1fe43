# Installs the build tree into a prefix of its own under the system's
# temporary folder, then builds programs outside the tree against that copy
# the ways a user would (the CMake package, and pkg-config) and runs them
# headless. With an X server it also runs one under the sdl driver, whose
# plug-in must be found beside the installed USER library.
#
# The guide's example project is built and run the same way: its files are
# the guide's code blocks that start with a file name.
#
#   cmake -DBUILD_DIR=... -DPROGRAM_DIR=... -DGUIDE=... -DGENERATOR=...
#         -DCXX=... -DCXX_FLAGS=... -DLINK_FLAGS=... -P run.cmake
cmake_minimum_required(VERSION 3.25)

function(check rc what)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc})")
  endif()
endfunction()

# Runs a program with the given environment; fails unless it ends with 0.
# Its standard error lands in `err_var`.
function(run_program program err_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN} ${program}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${program} ended with ${rc}:\n${out}\n${err}")
  endif()
  set(${err_var} "${err}" PARENT_SCOPE)
endfunction()

if(DEFINED ENV{TMPDIR})
  set(tmp $ENV{TMPDIR})
else()
  set(tmp /tmp)
endif()
string(MD5 tag "${BUILD_DIR}")
set(work ${tmp}/kestrel-package-${tag})
set(prefix ${work}/prefix)
file(REMOVE_RECURSE ${work})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET)
check(${rc} "cmake --install")
foreach(part lib/libkestrel_user.so lib/libkestrel_display_sdl.so include/kestrel/kestrel.h
             include/kestrel/win32/windows.h lib/cmake/Kestrel/KestrelConfig.cmake
             lib/pkgconfig/kestrel.pc share/kestrel/fonts/LiberationSans-Regular.ttf)
  if(NOT EXISTS ${prefix}/${part})
    message(FATAL_ERROR "the installed copy has no ${part}")
  endif()
endforeach()

# Configures and builds the project in `source` against the installed copy
# through its CMake package, in `build`.
function(build_project source build)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${build} -G ${GENERATOR}
                          -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX}
                          "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  check(${rc} "configuring ${source} against the package:\n${out}")
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  check(${rc} "building ${source} against the package:\n${out}")
endfunction()

# Through the CMake package.
build_project(${PROGRAM_DIR} ${work}/build)
run_program(${work}/build/installed err KESTREL_DISPLAY=headless
            KESTREL_SNAPSHOT=${work}/screen.png)
if(NOT EXISTS ${work}/screen.png)
  message(FATAL_ERROR "the program left no snapshot")
endif()

# Through pkg-config.
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS} ${LINK_FLAGS}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/lib/pkgconfig
                        pkg-config --cflags --libs kestrel
                RESULT_VARIABLE rc OUTPUT_VARIABLE pc OUTPUT_STRIP_TRAILING_WHITESPACE)
check(${rc} "pkg-config")
separate_arguments(pc_flags UNIX_COMMAND "${pc}")
execute_process(COMMAND ${CXX} -std=c++20 ${cxx_flags} ${PROGRAM_DIR}/main.cpp ${pc_flags}
                        -o ${work}/installed-pc
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
check(${rc} "building with pkg-config:\n${out}")
run_program(${work}/installed-pc err KESTREL_DISPLAY=headless
            KESTREL_SNAPSHOT=${work}/screen-pc.png)

# The guide's project: the program ends by itself under a snapshot, and its
# test passes.
file(MAKE_DIRECTORY ${work}/guide)
execute_process(COMMAND awk -v out=${work}/guide -f ${CMAKE_CURRENT_LIST_DIR}/guide_files.awk
                        ${GUIDE} RESULT_VARIABLE rc)
check(${rc} "reading the guide's examples")
build_project(${work}/guide ${work}/guide-build)
run_program(${work}/guide-build/hello err KESTREL_DISPLAY=headless
            KESTREL_SNAPSHOT=${work}/screen-guide.png)
if(NOT EXISTS ${work}/guide-build/hello_test)
  message(FATAL_ERROR "the guide's test was not built")
endif()
run_program(${work}/guide-build/hello_test err)

# The sdl driver from the installed layout.
if(DEFINED ENV{DISPLAY} AND NOT "$ENV{DISPLAY}" STREQUAL "")
  run_program(${work}/build/installed err KESTREL_DISPLAY=sdl
              KESTREL_SNAPSHOT=${work}/screen-sdl.png)
  if(err MATCHES "sdl display unavailable")
    message(FATAL_ERROR "the installed program found no sdl driver:\n${err}")
  endif()
endif()

file(REMOVE_RECURSE ${work})
