# The reverb's built-in impulse responses are not kept in the repository: the
# generator beside this file writes them, the same bytes on every run, and
# they are embedded as binary data (namespace KVReverbIRData).
#
# The generator is compiled and run while configuring (the files must exist
# before anything is built); editing it configures again.

set(KGRT_IR_TOOL_SOURCE "${CMAKE_CURRENT_LIST_DIR}/MakeReverbIRs.cpp")
set(KGRT_IR_DIR "${CMAKE_BINARY_DIR}/reverb-irs")
set(KGRT_IR_FILES
    "${KGRT_IR_DIR}/Room.wav"
    "${KGRT_IR_DIR}/SmallHall.wav"
    "${KGRT_IR_DIR}/Hall.wav"
    "${KGRT_IR_DIR}/LargeHall.wav")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KGRT_IR_TOOL_SOURCE}")

file(SHA256 "${KGRT_IR_TOOL_SOURCE}" kgrt_ir_tool_hash)
if(NOT kgrt_ir_tool_hash STREQUAL "${KGRT_IR_TOOL_HASH_DONE}" OR NOT EXISTS "${KGRT_IR_DIR}/LargeHall.wav")
    file(MAKE_DIRECTORY "${KGRT_IR_DIR}")
    execute_process(
        COMMAND "${CMAKE_CXX_COMPILER}" -std=c++17 -O2 "${KGRT_IR_TOOL_SOURCE}" -o "${KGRT_IR_DIR}/make-irs"
        RESULT_VARIABLE kgrt_ir_build_result)
    if(NOT kgrt_ir_build_result EQUAL 0)
        message(FATAL_ERROR "Building the reverb impulse-response generator failed")
    endif()
    execute_process(COMMAND "${KGRT_IR_DIR}/make-irs" "${KGRT_IR_DIR}" RESULT_VARIABLE kgrt_ir_run_result)
    if(NOT kgrt_ir_run_result EQUAL 0)
        message(FATAL_ERROR "Writing the reverb impulse responses failed")
    endif()
    set(KGRT_IR_TOOL_HASH_DONE "${kgrt_ir_tool_hash}" CACHE INTERNAL "")
endif()

kgrt_embed_files(kgrt_reverb_irs NAMESPACE KVReverbIRData HEADER_NAME KVReverbIRData.h
    SOURCES ${KGRT_IR_FILES})

# The same generator as a tool, for writing the files anywhere.
add_executable(kgrt-make-reverb-irs "${KGRT_IR_TOOL_SOURCE}")
