# Install layout and the Debian package (scripts/package builds it).
#   /usr/bin                 tessaly, meetingd
#   /usr/lib/tessaly         every shared library of the system (libProxy.so, libQuenro.so, ...)
#   /usr/share/tessaly       MeetingSkin.db, MeetingLanguage/, web/
#   /usr/share/applications  tessaly.desktop (also the handler of "ivra://" links)
#   /usr/share/icons         the program's icon
#   /usr/share/man/man1      tessaly.1, meetingd.1
#   /lib/systemd/system      meetingd.service (the server as a system service)
#   /etc/default/meetingd    the service's addresses, ports and database
# cmake/debian/ holds the service's files and the maintainer scripts.
# The programs find the libraries through their run path ($ORIGIN/../lib/tessaly)
# and the data through ../share/tessaly, so the same tree works under any prefix.

include(GNUInstallDirs)

# Every shared library target of the source tree, except those of tests.
function(tessaly_collect_shared_libraries directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  set(found "")
  if(NOT directory MATCHES "/tests(/|$)")
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
        list(APPEND found ${target})
      endif()
    endforeach()
  endif()
  get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    tessaly_collect_shared_libraries(${child} child_found)
    list(APPEND found ${child_found})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

if(NOT TESSALY_FUZZ)
  tessaly_collect_shared_libraries(${CMAKE_SOURCE_DIR} TESSALY_SHARED_LIBRARIES)
  foreach(library IN LISTS TESSALY_SHARED_LIBRARIES)
    # A library finds the others beside itself.
    set_target_properties(${library} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endforeach()
  if(TESSALY_SHARED_LIBRARIES)
    install(TARGETS ${TESSALY_SHARED_LIBRARIES} LIBRARY DESTINATION lib/tessaly RUNTIME DESTINATION lib/tessaly)
  endif()
  if(TARGET meetingd)
    install(TARGETS meetingd RUNTIME DESTINATION bin)
  endif()
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/web/ DESTINATION share/tessaly/web)
  install(FILES ${CMAKE_SOURCE_DIR}/app/tessaly.svg DESTINATION share/icons/hicolor/scalable/apps)
  install(FILES ${CMAKE_SOURCE_DIR}/app/copyright DESTINATION share/doc/tessaly)
  # Debian wants the changelog compressed, without a time stamp in the gzip header.
  set(TESSALY_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/package-files/changelog.gz)
  add_custom_command(OUTPUT ${TESSALY_CHANGELOG_GZ}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/app/changelog ${CMAKE_BINARY_DIR}/package-files/changelog
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/package-files/changelog
    DEPENDS ${CMAKE_SOURCE_DIR}/app/changelog
    VERBATIM)
  # The manual pages of both programs, compressed the same way.
  set(TESSALY_MAN_PAGES "")
  foreach(page IN ITEMS tessaly.1 meetingd.1)
    set(compressed ${CMAKE_BINARY_DIR}/package-files/${page}.gz)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/cmake/debian/${page} ${CMAKE_BINARY_DIR}/package-files/${page}
      COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/package-files/${page}
      DEPENDS ${CMAKE_SOURCE_DIR}/cmake/debian/${page}
      VERBATIM)
    list(APPEND TESSALY_MAN_PAGES ${compressed})
  endforeach()
  add_custom_target(tessaly_changelog ALL DEPENDS ${TESSALY_CHANGELOG_GZ} ${TESSALY_MAN_PAGES})
  install(FILES ${TESSALY_CHANGELOG_GZ} DESTINATION share/doc/tessaly)
  install(FILES ${TESSALY_MAN_PAGES} DESTINATION share/man/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/README.Debian DESTINATION share/doc/tessaly)
  # Absolute: a system service lives where systemd and dpkg look for it,
  # whatever the prefix. /lib rather than /usr/lib: Debian 12's dpkg does not
  # yet know the two are one folder.
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/meetingd.service DESTINATION /lib/systemd/system)
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/meetingd.default DESTINATION /etc/default RENAME meetingd)

  # What the package holds, and nothing else: scripts/package builds this
  # target instead of the whole tree (tests, benchmarks, tools).
  add_custom_target(tessaly_package_contents)
  add_dependencies(tessaly_package_contents tessaly_changelog ${TESSALY_SHARED_LIBRARIES})
  foreach(target IN ITEMS tessaly meetingd platform_skin_db localisation_language_files)
    if(TARGET ${target})
      add_dependencies(tessaly_package_contents ${target})
    endif()
  endforeach()
endif()

# cpack installs without building the whole tree first: the package's
# targets are built by then (scripts/package, the package test).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaly)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tessaly")
set(CPACK_PACKAGE_CONTACT "Tessaly developers <tessaly-devel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Online meeting client with a local meeting server")
# Lines without a leading blank: CPack indents each line of the long
# description itself, and a second blank would make a verbatim block.
set(CPACK_PACKAGE_DESCRIPTION "Tessaly joins online meetings: video, audio, screen sharing,\ndocuments and chat. The package holds the client, its libraries, the local\nmeeting server meetingd and the language files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the binaries; the private libraries resolve inside the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The service's user comes from adduser; the maintainer scripts are
# debhelper's for a system unit (deb-systemd-helper, deb-systemd-invoke).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/cmake/debian/conffiles
  ${CMAKE_SOURCE_DIR}/cmake/debian/postinst
  ${CMAKE_SOURCE_DIR}/cmake/debian/prerm
  ${CMAKE_SOURCE_DIR}/cmake/debian/postrm)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

# Builds the package from this tree and tries it out (lintian, the unit, the
# maintainer scripts, dpkg -x, a start under Xvfb, an installation into a
# private root where the machine allows it); only where dpkg-deb is.
find_program(TESSALY_DPKG_DEB dpkg-deb)
if(NOT TESSALY_FUZZ AND TESSALY_DPKG_DEB)
  add_test(NAME PackageTest COMMAND ${CMAKE_SOURCE_DIR}/scripts/package-check ${CMAKE_BINARY_DIR})
  set_tests_properties(PackageTest PROPERTIES TIMEOUT 600 RUN_SERIAL FALSE)
endif()
