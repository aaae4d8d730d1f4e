# TESSALY_PCH: precompiled headers for the standard library, Qt and GoogleTest,
# for the instrumented builds, whose cold compile is mostly parsing these
# headers again in every file. Off in the everyday optimised build, whose
# ccache hits it would only cost.
#
# Clang accepts a precompiled header only from a compile with the same
# language options (position-independent code or executable among them), and
# it does not compare macros, so a file must only be given a header whose
# contents do not depend on the macros that differ between targets: no QtTest
# (it reads QT_*_LIB), nothing from a library the target does not link, no
# X11. The header's macros also reach files that never include its headers:
# none of them may give a name of the tree's a meaning of its own. Qt's
# lowercase keywords (emit, signals, slots) did, and are left undefined in
# these builds (QT_NO_KEYWORDS, top CMakeLists.txt); the rest are the C
# library's and Qt's usual macros, which the tree uses only as such.
# A few donor targets, one per family below, build each header once; every
# other target reuses the family's header:
#   std    the standard library (targets without Qt)
#   qtcore + QtCore and QtNetwork (targets that link Qt, but not its GUI)
#   qtgui  + QtGui and QtWidgets
# each with "-test" (+ GoogleTest and GoogleMock) for the programs and
# libraries that link GoogleTest, "-pie" for executables without Qt (Qt's
# targets ask for -fPIC, everything else is -fPIE), and "-hidden" or
# "-hidden-inlines" for the targets that hide their symbols.
# Every file keeps its own includes, so the tree builds without the headers.
# A target opts out with the property TESSALY_NO_PCH, a file with
# SKIP_PRECOMPILE_HEADERS.
option(TESSALY_PCH "Precompiled headers (for the sanitizer builds)" OFF)

set(TESSALY_PCH_STD
  <algorithm> <array> <atomic> <cerrno> <chrono> <cmath> <condition_variable> <cstddef>
  <cstdint> <cstdio> <cstdlib> <cstring> <deque> <functional> <limits> <map> <memory> <mutex>
  <optional> <set> <span> <string> <string_view> <thread> <unordered_map> <utility> <vector>)
set(TESSALY_PCH_QTCORE
  <QByteArray> <QCoreApplication> <QDateTime> <QDeadlineTimer> <QDir> <QEvent> <QEventLoop>
  <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QLoggingCategory>
  <QObject> <QPointer> <QProcess> <QString> <QStringList> <QTemporaryDir> <QThread> <QTimer>
  <QUrl> <QVariant> <QTcpServer> <QTcpSocket>)
set(TESSALY_PCH_QTGUI
  <QAbstractButton> <QAction> <QApplication> <QCheckBox> <QComboBox> <QFont> <QFontMetrics>
  <QGuiApplication> <QHeaderView> <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QMenu>
  <QMouseEvent> <QPainter> <QPixmap> <QPushButton> <QRect> <QTabBar> <QWidget>)
set(TESSALY_PCH_TEST <gmock/gmock.h> <gtest/gtest.h>)

# _tessaly_pch_walk(<target> <out-var>): the Qt and GoogleTest targets that
# <target> links, directly or through other targets ("qtgui", "qtcore", "test").
function(_tessaly_pch_walk target out)
  get_property(known GLOBAL PROPERTY _TESSALY_PCH_WALK_${target} SET)
  if(known)
    get_property(found GLOBAL PROPERTY _TESSALY_PCH_WALK_${target})
    set(${out} ${found} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY _TESSALY_PCH_WALK_${target} "")
  set(found "")
  if(target MATCHES "^Qt6::(Gui|Widgets)$")
    list(APPEND found qtgui qtcore)
  elseif(target MATCHES "^Qt6::")
    list(APPEND found qtcore)
  elseif(target MATCHES "^GTest::")
    list(APPEND found test)
  endif()
  get_target_property(type ${target} TYPE)
  set(links "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND links ${direct})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND links ${interface})
  endif()
  foreach(link IN LISTS links)
    # $<LINK_ONLY:x> and the ::@(directory) suffix of links made in another folder.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
    string(REGEX REPLACE "::@\\(.*\\)$" "" link "${link}")
    if(link MATCHES "^::@" OR NOT TARGET "${link}")
      continue()
    endif()
    _tessaly_pch_walk(${link} sub)
    list(APPEND found ${sub})
  endforeach()
  list(REMOVE_DUPLICATES found)
  set_property(GLOBAL PROPERTY _TESSALY_PCH_WALK_${target} "${found}")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# _tessaly_pch_donor(<family> <out-var>): the target that builds the family's
# header, made on first use.
function(_tessaly_pch_donor family out)
  set(donor tessaly_pch_${family})
  set(${out} ${donor} PARENT_SCOPE)
  if(TARGET ${donor})
    return()
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/pch/${family}.cpp "// The precompiled header's own file.\n")
  add_library(${donor} OBJECT ${CMAKE_BINARY_DIR}/pch/${family}.cpp)
  set(headers ${TESSALY_PCH_STD})
  if(family MATCHES "^qt")
    list(APPEND headers ${TESSALY_PCH_QTCORE})
    target_link_libraries(${donor} PRIVATE Qt6::Core Qt6::Network)
  endif()
  if(family MATCHES "^qtgui")
    list(APPEND headers ${TESSALY_PCH_QTGUI})
    target_link_libraries(${donor} PRIVATE Qt6::Gui Qt6::Widgets)
  endif()
  if(family MATCHES "-test")
    list(APPEND headers ${TESSALY_PCH_TEST})
    target_link_libraries(${donor} PRIVATE GTest::gtest GTest::gmock)
    # The header is built as the test code is compiled (clang refuses one
    # built at another optimisation level).
    target_compile_options(${donor} PRIVATE ${TESSALY_TEST_CODE_FLAGS})
  endif()
  if(family MATCHES "-pie")
    set_target_properties(${donor} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${donor} PRIVATE -fPIE)
  endif()
  if(family MATCHES "-hidden")
    set_target_properties(${donor} PROPERTIES CXX_VISIBILITY_PRESET hidden)
  endif()
  if(family MATCHES "-hidden-inlines")
    set_target_properties(${donor} PROPERTIES VISIBILITY_INLINES_HIDDEN ON)
  endif()
  target_precompile_headers(${donor} PRIVATE ${headers})
  # Always built in place: a header from the cache would carry another build
  # folder's paths and time stamps.
  set_target_properties(${donor} PROPERTIES CXX_COMPILER_LAUNCHER "")
endfunction()

# tessaly_precompile_headers(): gives every C++ target of the tree its family's
# header; called once, after every folder is added.
function(tessaly_precompile_headers)
  if(NOT TESSALY_PCH)
    return()
  endif()
  _tessaly_compiled_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(opt_out ${target} TESSALY_NO_PCH)
    if(opt_out)
      continue()
    endif()
    _tessaly_pch_walk(${target} links)
    if("qtgui" IN_LIST links)
      set(family qtgui)
    elseif("qtcore" IN_LIST links)
      set(family qtcore)
    else()
      set(family std)
    endif()
    if("test" IN_LIST links)
      string(APPEND family -test)
    endif()
    # Qt's targets add -fPIC to everything that links them.
    if(family MATCHES "^std" AND type STREQUAL "EXECUTABLE")
      string(APPEND family -pie)
    endif()
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    get_target_property(inlines_hidden ${target} VISIBILITY_INLINES_HIDDEN)
    if(visibility STREQUAL "hidden")
      string(APPEND family -hidden)
      if(inlines_hidden)
        string(APPEND family -inlines)
      endif()
    elseif(visibility OR inlines_hidden)
      # No family for it: left without a precompiled header.
      continue()
    endif()
    _tessaly_pch_donor(${family} donor)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endforeach()
endfunction()

# TESSALY_TEST_CODE_FLAGS: compile options for the test code alone, after the
# build type's: every target that links GoogleTest (the test programs and
# their support libraries). The sanitizer builds compile it at -O0: it is much
# of the compile time and little of the run time, which the libraries under
# test take.
set(TESSALY_TEST_CODE_FLAGS "" CACHE STRING "Compile options for the targets that link GoogleTest")

# tessaly_test_code_flags(): gives the targets that link GoogleTest
# TESSALY_TEST_CODE_FLAGS; called once, after every folder is added and before
# tessaly_precompile_headers(), which builds their header the same way.
function(tessaly_test_code_flags)
  if(NOT TESSALY_TEST_CODE_FLAGS)
    return()
  endif()
  _tessaly_compiled_targets(targets)
  foreach(target IN LISTS targets)
    _tessaly_pch_walk(${target} links)
    if("test" IN_LIST links)
      target_compile_options(${target} PRIVATE ${TESSALY_TEST_CODE_FLAGS})
    endif()
  endforeach()
endfunction()
