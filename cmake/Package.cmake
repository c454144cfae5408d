# The Debian package: `cpack -G DEB` in a build folder makes tessoma_<version>_amd64.deb of
# what cmake/Install.cmake installs, under /usr.
# TESSOMA_PACKAGE_MAINTAINER is set in cmake/Install.cmake, which names it in the changelog.

set(CPACK_PACKAGE_NAME tessoma)
set(CPACK_PACKAGE_VENDOR "Tessoma")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "webcam window and camera-graph tools")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSOMA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary in front as the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tessoma shows the live picture of a webcam in a small window; its one button
grabs the current frame, shows it beside the live picture and stores it as a
JPEG photo named after the date and time.
.
tessoma-cli lists camera devices, takes snapshots and creates components
without registration from the command line. A virtual camera stands in for a
webcam when a program is started with --virtual-camera.")
# Library dependencies come from the binaries (dpkg-shlibdeps); the GStreamer elements the
# graph makes at run time are plugins, which no binary links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-x")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-gl, fonts-noto-cjk")

include(CPack)
