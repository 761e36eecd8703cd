# Runs the impulse-response generator into a fresh folder and checks that it
# writes exactly the files that were embedded (the generator is deterministic).
# -D GENERATOR=... -D EMBEDDED=... -D SCRATCH=...
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${GENERATOR}" "${SCRATCH}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the generator failed: ${result}")
endif()
file(GLOB written RELATIVE "${SCRATCH}" "${SCRATCH}/*.wav")
list(LENGTH written count)
if(NOT count EQUAL 57)
    message(FATAL_ERROR "expected 57 responses, the generator wrote ${count}")
endif()
foreach(name IN LISTS written)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${SCRATCH}/${name}" "${EMBEDDED}/${name}"
        RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "${name} differs from the embedded response")
    endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
