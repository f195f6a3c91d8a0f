# `cmake --install` gives the libraries, their headers, and the package that clients find with
# find_package(KVORQelm) and link as KVOR::KVORQelm.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QELM_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/kvorqelm)
set(QELM_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KVORQelm)
set(CMAKE_INSTALL_RPATH $ORIGIN $ORIGIN/../${CMAKE_INSTALL_LIBDIR})

function(qelm_install target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  install(TARGETS ${target} EXPORT KVORQelmTargets INCLUDES DESTINATION ${QELM_INCLUDE_DIR})
endfunction()

write_basic_package_version_file(KVORQelmConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/KVORQelmConfig.cmake ${PROJECT_BINARY_DIR}/KVORQelmConfigVersion.cmake
  DESTINATION ${QELM_PACKAGE_DIR})
install(EXPORT KVORQelmTargets NAMESPACE KVOR:: DESTINATION ${QELM_PACKAGE_DIR})
