# Outside libraries, found once for the whole tree.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network Test Sql Svg HttpServer)
find_package(Qt6 QUIET COMPONENTS WebEngineWidgets WebChannel)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(X11 REQUIRED)
find_package(ALSA REQUIRED)
find_package(Qt6Keychain QUIET)
if(TESSALY_BENCH)
  find_package(benchmark REQUIRED)
endif()

pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(LIBRTMP REQUIRED IMPORTED_TARGET librtmp)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavcodec libavformat libavutil libswscale libswresample)

# TinyXML 1 ships neither a CMake package nor a pkg-config file on Debian.
find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
find_library(TINYXML_LIBRARY tinyxml REQUIRED)
add_library(tinyxml::tinyxml UNKNOWN IMPORTED)
set_target_properties(tinyxml::tinyxml PROPERTIES
  IMPORTED_LOCATION ${TINYXML_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${TINYXML_INCLUDE_DIR}
  INTERFACE_COMPILE_DEFINITIONS TIXML_USE_STL)

# xvidcore has no pkg-config file either.
find_path(XVID_INCLUDE_DIR xvid.h REQUIRED)
find_library(XVID_LIBRARY xvidcore REQUIRED)
add_library(xvid::xvidcore UNKNOWN IMPORTED)
set_target_properties(xvid::xvidcore PROPERTIES
  IMPORTED_LOCATION ${XVID_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${XVID_INCLUDE_DIR})
