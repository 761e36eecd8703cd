# Settings shared by every target of the project.

# Debian's JUCE breaks the build without these, and the VST3 wrapper would
# otherwise publish 2,000-odd hidden MIDI-controller parameters.
set(KGRT_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

# Release builds keep assert() alive: JUCE defines NDEBUG for every
# non-debug configuration, and -U after the definitions cancels it.
set(KGRT_WARNING_FLAGS -Wall -Wextra -Wno-unused-parameter -UNDEBUG)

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
    target_compile_options(${target} PRIVATE ${KGRT_WARNING_FLAGS})
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "KGRT_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
