# The Debian package: `cpack -G DEB` in a release build folder makes quillet_VERSION_ARCH.deb
# with its runtime dependencies found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME quillet)
set(CPACK_PACKAGE_VENDOR "The Quillet developers")
set(CPACK_PACKAGE_CONTACT "${QUILLET_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${QUILLET_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "put a folder of photos in order and give them numbered names")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillet lists the pictures of one folder, previews them upright by their EXIF
orientation, orders them by hand, by name or by capture time, and gives every
file a numbered name after a pattern such as 'Bild 001'. For JPEG files it sets
the capture time and the comment, turns pictures by quarter turns through the
EXIF orientation and shows a report of the EXIF properties. quillet-cli offers
the same commands in the shell. The user interface is German.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLET_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libxml2 is loaded when the first XMP packet is read, and Qt's WebP and TIFF readers are
# plugins: the linked libraries name neither.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libxml2 (>= 2.9), qt6-image-formats-plugins")
include(CPack)
