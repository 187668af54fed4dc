# The Debian package of the installed tree (scripts/package.sh): linvane_VERSION_ARCH.deb,
# installing under /usr, its dependencies computed from the shared libraries it holds.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME linvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Zelkor Linvane maintainers <linvane@zelkor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "configuration software of Zelkor Linvane serial port servers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The Zelkor Linvane adapters are network-attached serial port servers whose ports
a driver presents as COM ports. linvane installs and removes adapters, names their
ports, edits their property sheets and the ports' line settings, and checks the
registry file that holds their state, running the adapters' class installer and
property-page provider libraries.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# liblinvhost.so, which the tool and the libraries link, comes with the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_STRIP_FILES ON)
include(CPack)

add_test(NAME linvane_package_test
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/package_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
# Both install the build folder's files; one at a time.
set_tests_properties(linvane_package_test linvane_install_test PROPERTIES RESOURCE_LOCK install
    ENVIRONMENT "${LINV_TEST_ENVIRONMENT}")
