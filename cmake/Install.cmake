# Installation and the Debian package.
#
# `cmake --install` puts the four programs in bin/, the standard-value tables
# in share/vord/ZARNO/ (where an installed bin/vord looks for them, ../share/
# vord/ZARNO from its own folder), the transistor models in share/vord/, the
# web page in share/vord/web/ when it was built, the man page, the desktop
# entry and the icon. `cpack -G DEB` (or `make deb`) builds
# vord_<version>_<arch>.deb, whose dependencies dpkg-shlibdeps reads off the
# installed programs.

set(VORD_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")

install(TARGETS vord vord-window vord-batch vord-report RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VORD_TABLE_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/vord/ZARNO)

# The programs carry the transistor models built in, and every netlist they
# write carries its model card, so nothing reads this copy: it is there for
# the user's own netlists (.include), with each model's provenance.
install(FILES "${CMAKE_SOURCE_DIR}/src/simulate/transistor_models.lib"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vord)

# The web page that `make web` writes (build-web/web/), in share/vord/web/:
# a folder of static files to serve. `make deb` builds it first; a tree
# installed without it simply has no web page.
set(VORD_WEB_PAGE_DIR "${CMAKE_SOURCE_DIR}/build-web/web" CACHE PATH
  "The web page's folder (make web) that installing puts in share/vord/web")
install(DIRECTORY "${VORD_WEB_PAGE_DIR}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/vord/web OPTIONAL)

# The man page, compressed as Debian keeps them, with vord-window(1) and
# vord-batch(1) and vord-report(1) as links to it.
set(VORD_MAN_DIR "${CMAKE_BINARY_DIR}/packaging/man1")
find_program(VORD_GZIP gzip)
if(VORD_GZIP)
  add_custom_command(
    OUTPUT "${VORD_MAN_DIR}/vord.1.gz"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${VORD_MAN_DIR}"
    COMMAND ${VORD_GZIP} -9 -n -c "${VORD_PACKAGING_DIR}/vord.1" > "${VORD_MAN_DIR}/vord.1.gz"
    DEPENDS "${VORD_PACKAGING_DIR}/vord.1"
    COMMENT "Compressing the man page")
  set(VORD_MAN_PAGE "vord.1.gz")
else()
  add_custom_command(
    OUTPUT "${VORD_MAN_DIR}/vord.1"
    COMMAND ${CMAKE_COMMAND} -E copy "${VORD_PACKAGING_DIR}/vord.1" "${VORD_MAN_DIR}/vord.1"
    DEPENDS "${VORD_PACKAGING_DIR}/vord.1")
  set(VORD_MAN_PAGE "vord.1")
endif()
add_custom_target(vord_man_page ALL DEPENDS "${VORD_MAN_DIR}/${VORD_MAN_PAGE}")
file(MAKE_DIRECTORY "${VORD_MAN_DIR}")
foreach(alias vord-window vord-batch vord-report)
  string(REPLACE "vord." "${alias}." alias_page "${VORD_MAN_PAGE}")
  file(CREATE_LINK "${VORD_MAN_PAGE}" "${VORD_MAN_DIR}/${alias_page}" SYMBOLIC)
  list(APPEND VORD_MAN_ALIASES "${VORD_MAN_DIR}/${alias_page}")
endforeach()
install(FILES "${VORD_MAN_DIR}/${VORD_MAN_PAGE}" ${VORD_MAN_ALIASES}
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package's change log, compressed as Debian keeps it.
set(VORD_CHANGELOG "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
add_custom_command(
  OUTPUT "${VORD_CHANGELOG}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/packaging"
  COMMAND gzip -9 -n -c "${VORD_PACKAGING_DIR}/changelog" > "${VORD_CHANGELOG}"
  DEPENDS "${VORD_PACKAGING_DIR}/changelog"
  COMMENT "Compressing the change log")
add_custom_target(vord_changelog ALL DEPENDS "${VORD_CHANGELOG}")
install(FILES "${VORD_CHANGELOG}" DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(FILES "${VORD_PACKAGING_DIR}/vord.desktop"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${VORD_PACKAGING_DIR}/vord.svg"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES "${VORD_PACKAGING_DIR}/copyright" "${CMAKE_SOURCE_DIR}/LICENSE" "${CMAKE_SOURCE_DIR}/LICENSES/Terminus-Font-OFL.txt"
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "vord")
set(CPACK_PACKAGE_VENDOR "The VORD developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "common-emitter transistor amplifier design calculator")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VORD developers <vord@vord.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION "electronics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The direct-colour terminal entries (xterm-direct and others), and a browser
# for vord-report's pages and the web page.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ncurses-term, www-browser")
# The summary line comes from CPACK_PACKAGE_DESCRIPTION_SUMMARY; CPack indents
# these paragraphs as a control file wants them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
VORD designs a class A common-emitter transistor amplifier with a stiff
voltage-divider bias on a single supply rail. From six answers (polarity,
supply voltage, lowest frequency, largest input signal, load, resistor
tolerance) it picks a transistor, computes the bias network, centres the
operating point, swamps the emitter when needed, rounds every part to
stocked standard values and draws the schematic with its values.

It runs in a terminal (vord), in a desktop window (vord-window) and
without a screen for many designs at once (vord-batch, JSON Lines out);
vord-report writes a self-contained HTML page of one design or a sweep,
with the schematic, the simulation and its plots.

The screen font is derived from Terminus Font (SIL Open Font License 1.1).")
include(CPack)
