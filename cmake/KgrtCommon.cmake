# Settings shared by every target of the project.

# Debian's JUCE breaks the build without these. A VST3 host hands MIDI
# controllers, pitch bend and channel pressure to a plug-in only as changes of
# the parameters the plug-in's MIDI mapping names: the wrapper publishes one
# per channel and controller (not automatable, so automation lists leave them
# out) and turns each change back into the MIDI message at its frame. VST3
# hosting is on so that the console host links the same compiled modules as
# the plug-in instead of compiling JUCE a second time; the plug-in never uses it.
set(KGRT_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LADSPA=0)

# Release builds keep assert() alive: JUCE defines NDEBUG for every
# non-debug configuration, and -U after the definitions cancels it.
set(KGRT_WARNING_FLAGS -Wall -Wextra -Wno-unused-parameter -UNDEBUG)

# Test code is compiled with light optimisation: the product code it drives
# is kgrt_core's, optimised in full, and the tests' own code compiles in
# two thirds of the time (no floating-point result changes: ISO C++ mode keeps
# contraction off at every level).
function(kgrt_test_compile_options target)
    # A test's fixture in an anonymous namespace is fine in its own file; in a
    # batch the compiler sees the file as included and warns.
    target_compile_options(${target} PRIVATE ${KGRT_WARNING_FLAGS} -Wno-subobject-linkage -O1)
endfunction()

# One GoogleTest executable per folder below tests/ (tests/e2e excepted),
# named kgrt-tests-<folder>; every .cpp of the folder and its subfolders is in it.
function(kgrt_add_test_folder folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
    if(NOT sources)
        return()
    endif()
    set(target kgrt-tests-${folder})
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE kgrt_test_support)
    kgrt_test_compile_options(${target})
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
    # The tests share one X display. A suite named Pointer* needs the real
    # pointer, keyboard focus or the window stacking (hover drawn under the
    # pointer, a tooltip under a resting pointer): it runs alone, so that no
    # other test's window can open under the pointer or take the focus.
    # Listing a sanitized program's tests starts it under the sanitizer's
    # runtime: on a loaded machine that takes far longer than the default 5 s.
    # Each test is labelled with its program, so that a build of only some
    # programs (the thread-sanitizer build) can run just those through ctest.
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "-Pointer*"
        PROPERTIES ENVIRONMENT "KGRT_SOURCE_DIR=${CMAKE_SOURCE_DIR}" LABELS ${target})
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "Pointer*"
        PROPERTIES ENVIRONMENT "KGRT_SOURCE_DIR=${CMAKE_SOURCE_DIR}" RUN_SERIAL TRUE LABELS ${target})
endfunction()

# JUCE's module sources set switches before they read their own headers: they
# take neither a precompiled header nor a unity batch. Neither do the
# product files that ask for JUCE's X11 headers.
file(GLOB KGRT_JUCE_MODULE_SOURCES "${JUCE_MODULES_DIR}/*/*.cpp")
set_source_files_properties(${KGRT_JUCE_MODULE_SOURCES} "${CMAKE_SOURCE_DIR}/src/ui/pages/fx/GLAvailability.cpp"
    "${CMAKE_SOURCE_DIR}/src/ui/foundation/DesktopTransparency.cpp"
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)

# Product files whose file-local names (anonymous namespaces, enums of ids)
# clash with a neighbour's in a batch compile alone.
set(KGRT_UNITY_ALONE
    amp/double/Ch3V1a.cpp
    amp/double/Ch3V2a.cpp
    amp/double/DualRectifierCh2Ch3Common.cpp
    amp/heads/Ch2Module.cpp
    amp/heads/Ch3Module.cpp
    engine/KVDBConfigDocument.cpp
    engine/KVSampleTuning.cpp
    presets/KVRiffFile.cpp
    ui/foundation/KVAHDSCurve.cpp
    ui/pages/amp/KVAmpHeadPanel.cpp
    ui/pages/editor/KVTabMeasureConverter.cpp
    ui/pages/fx/KVDelayUIV1.cpp
    ui/pages/fx/KVEQUIV1.cpp
    ui/pages/fx/KVReverbUIV1.cpp
    ui/pages/riff/KVRiffSaveWindowV1.cpp)
# The PCM converter picks its vector instructions with macros of its own and
# of the intrinsics headers; alone, none of them reaches a neighbour.
list(APPEND KGRT_UNITY_ALONE engine/KVPcmConverter.cpp)
list(TRANSFORM KGRT_UNITY_ALONE PREPEND "${CMAKE_SOURCE_DIR}/src/")
set_source_files_properties(${KGRT_UNITY_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# The product's sources compile in batches (unity builds) over one
# precompiled header of the JUCE modules and the standard library: together
# they take the build to about a third of the time of one compilation a file.
function(kgrt_compile_faster target)
    target_precompile_headers(${target} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/KgrtPrecompiled.h")
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
endfunction()
