# cmake --install: the program, its desktop entry, the workspace file type and
# the icon, each in its freedesktop place under the prefix.
include(GNUInstallDirs)

install(TARGETS stowra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/com.stowra.cargo.desktop.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/com.stowra.cargo.desktop.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/com.stowra.cargo.desktop.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Installs into a temporary prefix and checks what a desktop finds there.
if(STOWRA_TESTS)
  add_test(NAME install_layout
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/check_install ${CMAKE_BINARY_DIR})
  set_tests_properties(install_layout PROPERTIES LABELS native)
endif()
