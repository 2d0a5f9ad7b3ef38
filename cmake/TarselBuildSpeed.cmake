# How every target of this project is compiled quickly. Included by the
# top-level CMakeLists.txt before any folder is added; nothing is needed in a
# folder's own CMakeLists.txt, so a library, program or test binary added
# later gets the same treatment by itself.
#
# Unity builds (option TARSEL_UNITY_BUILD, on by default): the .cpp files of
# each library, program and test binary are compiled together, by default all
# of a target's files in one translation unit (TARSEL_UNITY_BATCH 0; a number
# makes batches of that many files), so the Qt and standard headers are read,
# the precompiled header loaded and the inline functions of Qt's templates
# compiled once per target instead of once per file or batch. One unit per
# target took a fifth to a half less compile time than batches of 16 for the
# libraries of more than 16 files; a developer who recompiles one library often may prefer
# -DTARSEL_UNITY_BATCH=16, which rebuilds less after an edit. The rule
# this puts on the code: two .cpp files of one target never define
# same-named functions, types, constants or aliases in anonymous namespaces
# (or as file-level static); give file-local helpers distinct names or share
# them in a header. A .cpp that defines a macro #undefs it at its end. A file
# that truly cannot share a unit sets the source property
# SKIP_UNITY_BUILD_INCLUSION. Configure with -DTARSEL_UNITY_BUILD=OFF to check
# that every file still includes what it uses.
#
# Precompiled headers: tarsel_tune_all_targets(), called at the end of the
# top-level CMakeLists.txt, gives every library and executable one of
# three shared precompiled headers (cmake/pch/), compiled once each and
# reused by all targets through REUSE_FROM:
#   tarsel_pch_core     QtCore and the standard library: the data layer, the
#                       daemons and every target that does not link Qt Widgets
#                       directly (it never brings in a Widgets header);
#   tarsel_pch_widgets  the above plus the common Qt Widgets headers, for the
#                       targets that link Qt6::Widgets themselves;
#   tarsel_pch_tests    the Widgets set plus GoogleTest, QtTest and the Qt
#                       classes many tests use, for every target that links
#                       GoogleTest or the test support library (QtTest's
#                       per-folder QT_TESTCASE_BUILDDIR and _SOURCEDIR are
#                       dropped for this, see tarsel_add_pch_donors).
# A precompiled header is used only where the macros it read are defined the
# same way: every target is compiled with -pthread and _LARGEFILE64_SOURCE,
# which glib's libraries (libsecret, GMime) ask of the targets linking them.
# A target keeps its own headers (or none) by setting the target property
# TARSEL_NO_PCH to ON.
#
# The same pass also:
#   - runs moc only for targets that have something for it: a target none of
#     whose sources (nor the header beside each) declares Q_OBJECT, Q_GADGET
#     or Q_NAMESPACE gets AUTOMOC off, which saves its moc run and the compile
#     of an empty mocs_compilation.cpp;
#   - compiles moc's output inside the unity unit: each X.cpp whose header
#     declares Q_OBJECT, Q_GADGET or Q_NAMESPACE ends with
#     #include "moc_X.cpp" (a new such header needs that line too; without
#     it the class still builds, through mocs_compilation.cpp, only slower),
#     and mocs_compilation.cpp is compiled without the precompiled header;
#   - runs moc through cmake/MocWithoutSystemIncludes.sh.in (option
#     TARSEL_MOC_SKIPS_SYSTEM_HEADERS), which leaves only this project's
#     include folders on moc's path: through the compiler's and Qt's folders
#     moc read the standard library and Qt's headers again for every header;
#   - compiles the test binaries and their support library without
#     optimisation (option TARSEL_OPTIMIZE_TEST_CODE, off by default): the
#     GoogleTest expansions took most of the test code's compile time in the
#     optimiser, while the code under test, in the product's libraries, keeps
#     the build type's flags;
#   - in a sanitized build, compiles the test binaries and their support
#     library without the sanitizers' checks (option
#     TARSEL_SANITIZE_TEST_CODE, off by default): the checks are there for
#     the product's libraries and the daemons, which stay instrumented and
#     are linked with the sanitizers' runtime as before; in the test code
#     they doubled its compile time;
#   - links with mold when it is installed (option TARSEL_MOLD);
#   - optimises the Release and RelWithDebInfo builds at -O2, and a sanitized
#     build at -O1 (TARSEL_OPTIMIZE_LEVEL names another level): -O3 took about
#     a fifth more of the product libraries' compile time than -O2 for no
#     speed the programs need, and -O1 is AddressSanitizer's usual level,
#     where its checks cost the compiler far less than under -O3.
option(TARSEL_UNITY_BUILD "Compile the .cpp files of each target in batches" ON)
set(TARSEL_UNITY_BATCH 0 CACHE STRING "Files per unity batch (0: all of a target's files in one)")
option(TARSEL_PRECOMPILED_HEADERS "Use the shared precompiled headers" ON)
option(TARSEL_OPTIMIZE_TEST_CODE "Optimise the test binaries' own code like the product's" OFF)
option(TARSEL_SANITIZE_TEST_CODE "In a sanitized build, instrument the test binaries' own code too" OFF)
option(TARSEL_MOC_SKIPS_SYSTEM_HEADERS "Run moc with only this project's include folders" ON)
option(TARSEL_MOLD "Link with mold when it is installed" ON)

if(TARSEL_SANITIZE)
  set(TARSEL_OPTIMIZE_LEVEL -O1 CACHE STRING "Optimisation of the Release and RelWithDebInfo builds")
else()
  set(TARSEL_OPTIMIZE_LEVEL -O2 CACHE STRING "Optimisation of the Release and RelWithDebInfo builds")
endif()
foreach(config RELEASE RELWITHDEBINFO)
  string(REGEX REPLACE "(^| )-O[0-9s]( |$)" " " flags "${CMAKE_CXX_FLAGS_${config}}")
  string(REGEX REPLACE " +" " " flags "${TARSEL_OPTIMIZE_LEVEL} ${flags}")
  string(STRIP "${flags}" CMAKE_CXX_FLAGS_${config})
endforeach()

if(TARSEL_MOLD)
  find_program(TARSEL_MOLD_PROGRAM mold)
  if(TARSEL_MOLD_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
     AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12.1)
    add_link_options(-fuse-ld=mold)
  endif()
endif()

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
    # QtTest defines each target's build and source folders for
    # QFINDTESTDATA and QTEST_MAIN, which no test here uses (the tests name
    # their files through their own definitions); without those two the test
    # targets all define QtTest's macros alike and can share one precompiled
    # header that holds QtTest.
    get_target_property(test_defs Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
    list(FILTER test_defs EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
    set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${test_defs}")
    add_library(tarsel_pch_tests OBJECT ${TARSEL_PCH_DIR}/PchDonor.cpp)
    target_link_libraries(tarsel_pch_tests PRIVATE Qt6::Widgets Qt6::Network Qt6::Test GTest::gtest)
    target_precompile_headers(tarsel_pch_tests PRIVATE ${TARSEL_PCH_DIR}/TestsPch.h)
    # Compiled with the flags of its users, the test binaries.
    _tarsel_test_code_options(tarsel_pch_tests)
  endif()
endfunction()

# The compile options of test code (a test binary, the test support library,
# the donor of their precompiled header).
function(_tarsel_test_code_options t)
  if(NOT TARSEL_OPTIMIZE_TEST_CODE)
    target_compile_options(${t} PRIVATE -O0)
  endif()
  if(TARSEL_SANITIZE AND NOT TARSEL_SANITIZE_TEST_CODE)
    target_compile_options(${t} PRIVATE -fno-sanitize=all)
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

# True when `t` is test code: it links GoogleTest or the test support library.
function(_tarsel_is_test_target t libs out)
  if("GTest::gtest" IN_LIST libs OR "tarsel_test_support" IN_LIST libs OR t STREQUAL "tarsel_test_support")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Gives `t` the shared precompiled header that matches what it links.
function(_tarsel_reuse_pch t libs is_test)
  get_target_property(skip ${t} TARSEL_NO_PCH)
  if(skip)
    return()
  endif()
  if(is_test AND TARGET tarsel_pch_tests)
    set(donor tarsel_pch_tests)
  elseif("Qt6::Widgets" IN_LIST libs)
    set(donor tarsel_pch_widgets)
  else()
    set(donor tarsel_pch_core)
  endif()
  target_precompile_headers(${t} REUSE_FROM ${donor})
endfunction()

# True when a source of `t`, or the header beside it, declares something moc
# must see.
function(_tarsel_needs_moc t out)
  get_target_property(sources ${t} SOURCES)
  get_target_property(dir ${t} SOURCE_DIR)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT sources)
    return()
  endif()
  foreach(src IN LISTS sources)
    if(src MATCHES "^\\$<")
      set(${out} TRUE PARENT_SCOPE)   # a generator expression: leave moc on
      return()
    endif()
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${dir}/${src}")
    endif()
    get_filename_component(stem "${src}" NAME_WLE)
    get_filename_component(folder "${src}" DIRECTORY)
    foreach(file IN ITEMS "${src}" "${folder}/${stem}.h")
      if(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
        file(STRINGS "${file}" hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(hits)
          set(${out} TRUE PARENT_SCOPE)
          return()
        endif()
      elseif(NOT EXISTS "${file}" AND file STREQUAL src)
        set(${out} TRUE PARENT_SCOPE)   # generated at build time: cannot tell
        return()
      endif()
    endforeach()
  endforeach()
endfunction()

# The moc wrapper for this build folder, or nothing when it is not used.
function(_tarsel_moc_wrapper out)
  set(${out} "" PARENT_SCOPE)
  if(NOT TARSEL_MOC_SKIPS_SYSTEM_HEADERS OR NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(TARSEL_REAL_MOC Qt6::moc IMPORTED_LOCATION)
  if(NOT TARSEL_REAL_MOC)
    get_target_property(TARSEL_REAL_MOC Qt6::moc LOCATION)
  endif()
  set(wrapper ${CMAKE_BINARY_DIR}/tarsel-moc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/MocWithoutSystemIncludes.sh.in ${wrapper} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(${out} ${wrapper} PARENT_SCOPE)
endfunction()

function(tarsel_tune_all_targets)
  _tarsel_collect_targets(${CMAKE_SOURCE_DIR} targets)
  _tarsel_moc_wrapper(moc_wrapper)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(NOT libs)
      set(libs "")
    endif()
    _tarsel_is_test_target(${t} "${libs}" is_test)
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc)
      _tarsel_needs_moc(${t} moc)
      if(NOT moc)
        set_target_properties(${t} PROPERTIES AUTOMOC OFF)
      else()
        if(moc_wrapper)
          set_target_properties(${t} PROPERTIES AUTOMOC_EXECUTABLE ${moc_wrapper})
        endif()
        # Each X.cpp includes its moc_X.cpp, so moc's output is compiled in
        # the target's unity unit and mocs_compilation.cpp is left with at
        # most a stray header: loading the precompiled header would cost it
        # more than it compiles.
        get_target_property(bin_dir ${t} BINARY_DIR)
        set_source_files_properties(${bin_dir}/${t}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${t}
                                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endif()
    if(t MATCHES "^tarsel_pch_")
      continue()   # the donors set their own flags and compile their header
    endif()
    if(is_test)
      _tarsel_test_code_options(${t})
    endif()
    if(TARSEL_PRECOMPILED_HEADERS)
      _tarsel_reuse_pch(${t} "${libs}" ${is_test})
    endif()
  endforeach()
endfunction()
