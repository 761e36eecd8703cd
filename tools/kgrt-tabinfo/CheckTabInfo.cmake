# Runs kgrt-tabinfo over real tab files and checks what it prints: exit
# status 0 and a summary whose tracks agree with themselves (one tuning note
# per string, one time signature per measure). Then a missing file: a
# non-zero status and the reason on exactly one line.
#   cmake -DTOOL=<kgrt-tabinfo> -DFILES=<a|b|c> [-DMISSING=<path>] -P CheckTabInfo.cmake

string(REPLACE "|" ";" files "${FILES}")
foreach(file IN LISTS files)
    execute_process(COMMAND "${TOOL}" "${file}"
        RESULT_VARIABLE status OUTPUT_VARIABLE json ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${file}: exit status ${status}: ${error}")
    endif()

    string(JSON title ERROR_VARIABLE bad GET "${json}" title)
    string(JSON tempo ERROR_VARIABLE bad GET "${json}" tempo)
    string(JSON trackCount ERROR_VARIABLE bad LENGTH "${json}" tracks)
    if(bad OR trackCount LESS 1 OR tempo LESS_EQUAL 0)
        message(FATAL_ERROR "${file}: not a summary with tracks and a tempo: ${bad}\n${json}")
    endif()

    math(EXPR last "${trackCount} - 1")
    set(totalNotes 0)
    foreach(t RANGE ${last})
        string(JSON strings GET "${json}" tracks ${t} strings)
        string(JSON tuning LENGTH "${json}" tracks ${t} tuning)
        string(JSON measures GET "${json}" tracks ${t} measures)
        string(JSON signatures LENGTH "${json}" tracks ${t} timeSignatures)
        string(JSON notes GET "${json}" tracks ${t} notes)
        if(NOT strings EQUAL tuning OR NOT measures EQUAL signatures OR measures LESS 1)
            message(FATAL_ERROR "${file}: track ${t} disagrees with itself\n${json}")
        endif()
        math(EXPR totalNotes "${totalNotes} + ${notes}")
    endforeach()
    if(totalNotes LESS 0)
        message(FATAL_ERROR "${file}: a negative note count\n${json}")
    endif()
    message(STATUS "${file}: \"${title}\", ${trackCount} track(s), ${totalNotes} notes")
endforeach()

if(DEFINED MISSING)
    execute_process(COMMAND "${TOOL}" "${MISSING}"
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE error)
    string(STRIP "${error}" line)
    if(status EQUAL 0 OR line STREQUAL "" OR line MATCHES "\n" OR NOT out STREQUAL "")
        message(FATAL_ERROR "missing file: status ${status}, stdout '${out}', stderr '${error}'")
    endif()
    message(STATUS "missing file refused: ${line}")
endif()
