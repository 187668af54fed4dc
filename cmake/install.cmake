# The installed tree (`cmake --install BUILD --prefix P`):
#   P/bin/linvane
#   P/lib/linvane/       the libraries the tool links and loads
#   P/share/linvane/     the help file
#   P/share/doc/linvane/ README, the script and resource formats, an example registry
#   P/share/man/, P/share/bash-completion/completions/
# The tool finds its libraries through its run path and its own look-up from its place
# ($ORIGIN/../lib/linvane), and the help file likewise: the tree refers to no build
# folder and works wherever it is moved. The build folder keeps everything in bin/.
set(LINV_INSTALL_LIBDIR lib/linvane)
set(LINV_INSTALL_DATADIR share/linvane)
set(LINV_INSTALL_DOCDIR share/doc/linvane)

target_compile_definitions(linvane PRIVATE LINV_VERSION="${PROJECT_VERSION}"
                                           LINV_LIBDIR_FROM_BIN="../${LINV_INSTALL_LIBDIR}")
target_compile_definitions(linvhost PRIVATE LINV_DATADIR_FROM_BIN="../${LINV_INSTALL_DATADIR}")

set(linv_installed_libraries linvhost linvprop linvinst linvdesktop)
set_target_properties(linvane PROPERTIES INSTALL_RPATH "$ORIGIN/../${LINV_INSTALL_LIBDIR}")
set_target_properties(${linv_installed_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS linvane RUNTIME DESTINATION bin)
install(TARGETS ${linv_installed_libraries} LIBRARY DESTINATION ${LINV_INSTALL_LIBDIR})
install(FILES help/zelnet.hlp DESTINATION ${LINV_INSTALL_DATADIR})
install(FILES README.md docs/ui-script.md docs/resources.md docs/site-file.md
              examples/zelkor-wave2.reg examples/site-playbook.yml
        DESTINATION ${LINV_INSTALL_DOCDIR})

add_test(NAME linvane_install_test
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/cmake/install_test.sh ${CMAKE_BINARY_DIR}
            ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
