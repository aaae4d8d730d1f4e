# TESSALY_UNITY: unity builds for the cold builds of scripts/test and
# scripts/fuzz (the sanitizer builds, CI's build of the programs that cannot
# run instrumented, the fuzzing build), where every file otherwise parses our
# headers again and compiles, instruments and optimises its own copy of each
# inline function it uses from Qt, GoogleTest and our headers. Off in the
# everyday optimised build: that one relies on ccache, and it keeps every
# file building on its own includes.
#
# A unity file includes up to eight sources of a target one after another, so
# what one source keeps to itself reaches the sources after it: a name private
# to the file (anonymous namespace, static) can become the better overload or
# the name found for a call in a later one, and a using-directive or a macro
# of one source reaches the rest, so a file could do something else than it
# does on its own without failing to compile; and a macro that makes a name
# of __LINE__ makes the same name twice (the gallery's pages count with
# __COUNTER__ instead). cmake/unity_hazards.py checks this at every
# configure: for every two sources of a target, whatever their order, it
# looks for one's private names,
# using-directives and macros among the other's identifiers, and for such
# line-number macros used in both, and every source it names compiles on its own
# (TESSALY_UNITY_VERBOSE=1 in the environment prints which and why). The list
# below adds the sources it cannot see: those a clash was found in by hand.
option(TESSALY_UNITY "Unity builds (for the cold builds of scripts/test and scripts/fuzz)" OFF)
if(TESSALY_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

set(TESSALY_UNITY_SKIP
  avpanels/video/CVideoPanelDlg.cpp
  avpanels/video/CVideoToolbarDlg.cpp
  avpanels/video/VideoToolbarRules.cpp
  avpanels/videosettings/CVidoeCycleDlg.cpp
  bench/postfilter/NoiseFilterBench.cpp
  foundation/signals/tests/SignalEmissionSafetyTest.cpp
  foundation/threading/tests/WorkerThreadStartTest.cpp
  foundation/web/tests/WebServiceSessionTest.cpp
  foundation/window/tests/CWindowSubclassTest.cpp
  interaction/calls/CMakeCallDlg.cpp
  interaction/calls/CPrizeDlg.cpp
  platform/devices/AudioOutput.cpp
  platform/mediaclient/FlvVideoEncoder.cpp
  platform/mediaclient/tests/CaptionOverlayTest.cpp
  platform/mediaclient/tests/MediaClientProxyTest.cpp
  platform/meetingbus/tests/CallSenderRulesTest.cpp
  platform/skin/SkinWindow.cpp
  platform/ui/tests/DialogBuilderTest.cpp
  server/rtmp/MediaRelay.cpp
  server/rtmp/MeetingStore.cpp
  server/rtmp/tests/MeetingBusTest.cpp
  sharinghost/encoder/tests/TightDesktopTest.cpp
  sharinghost/host/capture/tests/CaptureBuffersTest.cpp
  sharinghost/host/capture/tests/ChangeTrackerTest.cpp
  sharinghost/host/capture/tests/DamageRingReaderTest.cpp
  sharinghost/host/capture/tests/TileCutTest.cpp
  sharinghost/host/tests/UpdateEncoderTest.cpp
  shell/avsettings/CSettab1Dlg.cpp
  shell/avsettings/CSettab2Dlg.cpp
  shell/avsettings/CSettab3Dlg.cpp
  shell/dialogs/CLoginMeetingDlg.cpp
  shell/dialogs/CMeetListDlg.cpp
  shell/dialogs/CNetworkSettingDlg.cpp
)

# _tessaly_compiled_targets(<out-var>): every target of the tree that compiles
# sources (executables and libraries, not interface or custom targets).
function(_tessaly_compiled_targets out)
  set(dirs ${CMAKE_SOURCE_DIR})
  set(targets "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(sub DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    get_property(own DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND dirs ${sub})
    foreach(target IN LISTS own)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
        list(APPEND targets ${target})
      endif()
    endforeach()
  endwhile()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# tessaly_unity_exclusions(): keeps the sources of TESSALY_UNITY_SKIP out of
# the unity files; called once, after every folder is added.
function(tessaly_unity_exclusions)
  if(NOT TESSALY_UNITY)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  list(TRANSFORM TESSALY_UNITY_SKIP PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE skip)
  _tessaly_compiled_targets(targets)
  set(listing "")
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      string(APPEND listing "${target}\t${path}\n")
      if(path IN_LIST skip)
        set_source_files_properties(${path} TARGET_DIRECTORY ${target}
          PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/cmake/unity_hazards.py)
  set(in ${CMAKE_BINARY_DIR}/unity-sources.txt)
  set(out ${CMAKE_BINARY_DIR}/unity-alone.txt)
  file(WRITE ${in} "${listing}")
  execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/unity_hazards.py ${in} ${out} ${CMAKE_SOURCE_DIR}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cmake/unity_hazards.py failed: the unity build cannot tell which sources to keep apart")
  endif()
  file(STRINGS ${out} alone)
  foreach(line IN LISTS alone)
    string(REPLACE "\t" ";" line "${line}")
    list(GET line 0 target)
    list(GET line 1 path)
    set_source_files_properties(${path} TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  list(LENGTH alone count)
  message(STATUS "Unity build: ${count} sources compile on their own (${out})")
endfunction()
