# Installation: headers, the libraries, a CMake package (find_package(qel) with the targets
# qel::core, qel::draw and qel::qel) and the pkg-config files qel.pc and qel-core.pc.
include(CMakePackageConfigHelpers)

install(TARGETS qel_core qel_draw qel EXPORT qelTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/qel DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT qelTargets NAMESPACE qel:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qel)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qelConfig.cmake.in
    ${PROJECT_BINARY_DIR}/qelConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qel)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/qelConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/qelConfig.cmake ${PROJECT_BINARY_DIR}/qelConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qel)

# qel.pc finds the prefix from its own place, so that an install tree works wherever
# 'cmake --install --prefix' put it.
file(RELATIVE_PATH QEL_PC_PREFIX_FROM_PCDIR /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" QEL_PC_PREFIX_FROM_PCDIR "${QEL_PC_PREFIX_FROM_PCDIR}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/qel.pc.in ${PROJECT_BINARY_DIR}/qel.pc @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/qel-core.pc.in ${PROJECT_BINARY_DIR}/qel-core.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/qel.pc ${PROJECT_BINARY_DIR}/qel-core.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
