# Runs the operating-point generator into a fresh folder and checks that it
# writes exactly the documents that are embedded.
# -D GENERATOR=... -D EMBEDDED=... -D SCRATCH=...
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${GENERATOR}" "${SCRATCH}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the generator failed: ${result}")
endif()
file(GLOB written RELATIVE "${SCRATCH}" "${SCRATCH}/*.xml")
file(GLOB embedded RELATIVE "${EMBEDDED}" "${EMBEDDED}/*.xml")
if(NOT written STREQUAL embedded)
    message(FATAL_ERROR "the generator writes ${written}, embedded are ${embedded}")
endif()
foreach(name IN LISTS written)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${SCRATCH}/${name}" "${EMBEDDED}/${name}"
        RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "${name} differs from the embedded document")
    endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
