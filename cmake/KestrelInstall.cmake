# `cmake --install` puts a copy of Kestrel under a prefix that programs
# build against without this tree: the libraries with the display plug-in
# beside USER (where USER looks for it), every header under include/kestrel,
# the pinned fonts (which GDI then reads instead of the system's folders), a
# CMake package (find_package(Kestrel CONFIG) gives Kestrel::kestrel) and a
# pkg-config file (kestrel).
include(CMakePackageConfigHelpers)

set(kestrel_libraries kestrel_kernel kestrel_advapi kestrel_gdi kestrel_user kestrel_comdlg kestrel_runtime kestrel_framework)
install(TARGETS ${kestrel_libraries} kestrel EXPORT KestrelTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS kestrel_display_sdl LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

# The headers keep the folders they include each other by.
install(FILES ${PROJECT_SOURCE_DIR}/include/kestrel.h DESTINATION ${KESTREL_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/include/win32
        DESTINATION ${KESTREL_INSTALL_INCLUDEDIR})
foreach(layer runtime source platform)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${layer}/ DESTINATION ${KESTREL_INSTALL_INCLUDEDIR}/${layer}
          FILES_MATCHING PATTERN "*.h" PATTERN "include" EXCLUDE)
endforeach()

foreach(dir ${KESTREL_SYSTEM_FONT_DIRS})
  install(DIRECTORY ${dir}/ DESTINATION ${KESTREL_INSTALL_FONTDIR} FILES_MATCHING PATTERN "*.ttf")
endforeach()

install(EXPORT KestrelTargets NAMESPACE Kestrel:: DESTINATION ${KESTREL_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KestrelConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/KestrelConfig.cmake
                              INSTALL_DESTINATION ${KESTREL_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KestrelConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KestrelConfig.cmake ${CMAKE_BINARY_DIR}/KestrelConfigVersion.cmake
        DESTINATION ${KESTREL_INSTALL_CMAKEDIR})

# pkg-config: the libraries in link order, with their folder as run path;
# the prefix is found from where the file is, so a copy installed with
# --prefix (or moved) still names its own folders.
file(RELATIVE_PATH KESTREL_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" KESTREL_PC_TO_PREFIX "${KESTREL_PC_TO_PREFIX}")
list(REVERSE kestrel_libraries)
list(TRANSFORM kestrel_libraries PREPEND "-l" OUTPUT_VARIABLE pc_libs)
string(JOIN " " KESTREL_PC_LIBS ${pc_libs})
configure_file(${CMAKE_CURRENT_LIST_DIR}/kestrel.pc.in ${CMAKE_BINARY_DIR}/kestrel.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kestrel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
