# Helpers shared by every layer.
#
# Where an installed copy keeps its parts (GNU layout under the prefix): the
# libraries, and beside them the display plug-in; every header under
# include/kestrel; the pinned fonts under share/kestrel/fonts.
include(GNUInstallDirs)
set(KESTREL_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/kestrel)
set(KESTREL_INSTALL_FONTDIR ${CMAKE_INSTALL_DATADIR}/kestrel/fonts)
set(KESTREL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrel)
# The pinned font set: the folders of the two Debian packages GDI draws
# with, and an installed copy carries.
set(KESTREL_SYSTEM_FONT_DIRS /usr/share/fonts/truetype/liberation2
                             /usr/share/fonts/truetype/dejavu)
#
# kestrel_library(<name> DIR <folder> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
#   One shared library per layer or platform module, built once from every
#   .cpp below <folder>. Shared so that a dynamic call by name can reach the
#   exported API functions.
function(kestrel_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} SHARED ${sources})
  # In the build the headers are read where they are; an installed copy has
  # them all under one folder (cmake/KestrelInstall.cmake).
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/platform/include>
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${KESTREL_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  # Installed, the libraries find each other in their own folder.
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
endfunction()

# kestrel_test(<name> DIR <folder> LIBS <targets...> LABELS <labels...>
#              [RESOURCE_LOCK <lock>])
#   One test program per folder of tests; every case becomes a CTest test
#   carrying the given labels. Programs naming the same lock never run at the
#   same time (the ones that put windows on the one X display).
function(kestrel_test name)
  cmake_parse_arguments(ARG "" "DIR;RESOURCE_LOCK" "LIBS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main
                                        GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 120
    # Parameter values print as raw bytes (addresses included); index names stay stable.
    NO_PRETTY_TYPES NO_PRETTY_VALUES
    TEST_LIST ${name}_TESTS)
  # Labels and environment are lists, which gtest_discover_tests' PROPERTIES
  # flattens into key/value pairs (only the first label and variable would
  # stick), so they are set on the discovered tests by a script of our own
  # that CTest reads after the discovery script.
  set(env "KESTREL_DISPLAY=headless"
          "KESTREL_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
          "KESTREL_SHARED=${PROJECT_SOURCE_DIR}/../shared")
  set(props_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${props_file}
       "if(${name}_TESTS)\n"
       "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\"\n"
       "                       ENVIRONMENT \"${env}\")\n"
       "endif()\n")
  if(ARG_RESOURCE_LOCK)
    file(APPEND ${props_file}
         "if(${name}_TESTS)\n"
         "  set_tests_properties(\${${name}_TESTS} PROPERTIES RESOURCE_LOCK ${ARG_RESOURCE_LOCK})\n"
         "endif()\n")
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props_file})
endfunction()
