# How every target of this project is compiled quickly. Included by the
# top-level CMakeLists.txt before any folder is added; nothing is needed in a
# folder's own CMakeLists.txt, so a library, program or test binary added
# later gets the same treatment by itself.
#
# Unity builds (option TARSEL_UNITY_BUILD, on by default): the .cpp files of
# each library and program (not the test binaries of tarsel_add_test, whose
# files keep short local helper names) are compiled together, TARSEL_UNITY_BATCH files to one
# translation unit, so the Qt and standard headers are read and their
# templates instantiated once per batch instead of once per file. The rule
# this puts on the code: two .cpp files of one target never define
# same-named functions, types, constants or aliases in anonymous namespaces
# (or as file-level static); give file-local helpers distinct names or share
# them in a header. A .cpp that defines a macro #undefs it at its end. A file
# that truly cannot share a unit sets the source property
# SKIP_UNITY_BUILD_INCLUSION. Configure with -DTARSEL_UNITY_BUILD=OFF to check
# that every file still includes what it uses.
#
# Precompiled headers: tarsel_precompile_all_targets(), called at the end of
# the top-level CMakeLists.txt, gives every library and executable one of
# three shared precompiled headers (cmake/pch/), compiled once each and
# reused by all targets through REUSE_FROM:
#   tarsel_pch_core     QtCore and the standard library: the data layer, the
#                       daemons and every target that does not link Qt Widgets
#                       directly (it never brings in a Widgets header);
#   tarsel_pch_widgets  the above plus the common Qt Widgets headers, for the
#                       targets that link Qt6::Widgets themselves;
#   tarsel_pch_tests    the core set plus GoogleTest, for every target that
#                       links GoogleTest (not QtTest: it defines
#                       QT_TESTCASE_BUILDDIR, different in every folder).
# A precompiled header is used only where the macros it read are defined the
# same way: every target is compiled with -pthread and _LARGEFILE64_SOURCE,
# which glib's libraries (libsecret, GMime) ask of the targets linking them.
# A target keeps its own headers (or none) by setting the target property
# TARSEL_NO_PCH to ON.
option(TARSEL_UNITY_BUILD "Compile the .cpp files of each target in batches" ON)
set(TARSEL_UNITY_BATCH 16 CACHE STRING "Files per unity batch")
option(TARSEL_PRECOMPILED_HEADERS "Use the shared precompiled headers" ON)

if(TARSEL_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TARSEL_UNITY_BATCH})
  # A test fixture in an anonymous namespace is fine in its own file; GCC
  # warns about it only because the unity file includes that file.
  add_compile_options(-Wno-subobject-linkage)
endif()

set(TARSEL_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)
if(TARSEL_PRECOMPILED_HEADERS)
  add_compile_options(-pthread)
  add_compile_definitions(_LARGEFILE64_SOURCE)
endif()

# The three donors of the shared precompiled headers: each compiles its header
# once; every other target reuses the result. They link what their users link,
# so the compile flags and Qt definitions match theirs.
function(tarsel_add_pch_donors)
  if(NOT TARSEL_PRECOMPILED_HEADERS)
    return()
  endif()
  add_library(tarsel_pch_core OBJECT ${TARSEL_PCH_DIR}/PchDonor.cpp)
  target_link_libraries(tarsel_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(tarsel_pch_core PRIVATE ${TARSEL_PCH_DIR}/CorePch.h)

  add_library(tarsel_pch_widgets OBJECT ${TARSEL_PCH_DIR}/PchDonor.cpp)
  target_link_libraries(tarsel_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(tarsel_pch_widgets PRIVATE ${TARSEL_PCH_DIR}/WidgetsPch.h)

  if(TARSEL_BUILD_TESTS)
    add_library(tarsel_pch_tests OBJECT ${TARSEL_PCH_DIR}/PchDonor.cpp)
    target_link_libraries(tarsel_pch_tests PRIVATE Qt6::Widgets GTest::gtest)
    target_precompile_headers(tarsel_pch_tests PRIVATE ${TARSEL_PCH_DIR}/TestsPch.h)
  endif()
endfunction()

function(_tarsel_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _tarsel_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(tarsel_precompile_all_targets)
  if(NOT TARSEL_PRECOMPILED_HEADERS)
    return()
  endif()
  _tarsel_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    if(t MATCHES "^tarsel_pch_")
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(skip ${t} TARSEL_NO_PCH)
    if(skip)
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(NOT libs)
      set(libs "")
    endif()
    if(TARGET tarsel_pch_tests AND ("GTest::gtest" IN_LIST libs OR "tarsel_test_support" IN_LIST libs))
      set(donor tarsel_pch_tests)
    elseif("Qt6::Widgets" IN_LIST libs)
      set(donor tarsel_pch_widgets)
    else()
      set(donor tarsel_pch_core)
    endif()
    target_precompile_headers(${t} REUSE_FROM ${donor})
  endforeach()
endfunction()
