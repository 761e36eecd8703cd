# Embeds files in a static library without turning them into C++ arrays: the
# assembler's .incbin copies each file's bytes straight into the object, so
# hundreds of pictures cost one assembler run instead of hundreds of large
# compilations.
#
#   kgrt_embed_files(TARGET NAMESPACE ns HEADER_NAME Name.h SOURCES files...)
#
# Each file becomes `ns::<name>` (its bytes, followed by a zero byte) and
# `ns::<name>Size`, where <name> is the file name with spaces and dots made
# underscores and anything else not fit for an identifier left out
# ("room.wav" -> room_wav); `ns::getNamedResource (name, size)` finds one by
# that name. The header and sources are written at configure time, only when
# their text changes, so a second configure recompiles nothing; the object is
# assembled again whenever an embedded file changes.

function(kgrt_embed_identifier path out)
    get_filename_component(name "${path}" NAME)
    string(REGEX REPLACE "[ .]" "_" name "${name}")
    string(REGEX REPLACE "[^A-Za-z0-9_]" "" name "${name}")
    if(name MATCHES "^[0-9]")
        set(name "_${name}")
    endif()
    set(${out} "${name}" PARENT_SCOPE)
endfunction()

# Itanium name of a variable at namespace scope: the assembler defines the
# symbols the C++ declarations refer to.
function(kgrt_embed_mangled ns name out)
    string(LENGTH "${ns}" ns_len)
    string(LENGTH "${name}" name_len)
    set(${out} "_ZN${ns_len}${ns}${name_len}${name}E" PARENT_SCOPE)
endfunction()

function(kgrt_write_if_changed path text)
    if(EXISTS "${path}")
        file(READ "${path}" old)
        if(old STREQUAL text)
            return()
        endif()
    endif()
    file(WRITE "${path}" "${text}")
endfunction()

function(kgrt_embed_files target)
    cmake_parse_arguments(ARG "" "NAMESPACE;HEADER_NAME" "SOURCES" ${ARGN})
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/embedded/${target}")
    set(ns "${ARG_NAMESPACE}")
    list(SORT ARG_SOURCES)

    set(header "// Generated: the files embedded as ${ns}.\n#pragma once\n\nnamespace ${ns}\n{\n")
    set(table "")
    set(asm "// Generated: the files embedded as ${ns}.\n    .section .rodata\n")
    set(names "")
    foreach(file IN LISTS ARG_SOURCES)
        kgrt_embed_identifier("${file}" id)
        if(id IN_LIST names)
            message(FATAL_ERROR "Two embedded files of ${target} are both named ${id}")
        endif()
        list(APPEND names "${id}")
        kgrt_embed_mangled("${ns}" "${id}" data_sym)
        kgrt_embed_mangled("${ns}" "${id}Size" size_sym)
        string(APPEND header "    extern const char ${id}[];\n    extern const int ${id}Size;\n")
        string(APPEND table "    { \"${id}\", ${id}, &${id}Size },\n")
        string(APPEND asm
            "    .global ${data_sym}\n    .type ${data_sym}, @object\n    .balign 16\n"
            "${data_sym}:\n    .incbin \"${file}\"\n.L${id}_end:\n    .byte 0\n"
            "    .size ${data_sym}, . - ${data_sym}\n"
            "    .global ${size_sym}\n    .type ${size_sym}, @object\n    .balign 4\n"
            "${size_sym}:\n    .int .L${id}_end - ${data_sym}\n    .size ${size_sym}, 4\n")
    endforeach()
    string(APPEND header "\n    /** The bytes of the file embedded under `name`, or nullptr; `size` gets their count (0 if none). */\n"
        "    const char* getNamedResource (const char* name, int& size);\n}\n")
    string(APPEND asm "    .section .note.GNU-stack,\"\",@progbits\n")
    set(cpp "// Generated: the lookup of the files embedded as ${ns}.\n#include \"${ARG_HEADER_NAME}\"\n\n#include <cstring>\n\n"
        "namespace ${ns}\n{\nnamespace\n{\nstruct Entry\n{\n    const char* name;\n    const char* data;\n    const int* size;\n};\n\n"
        "const Entry entries[] = {\n${table}};\n}\n\n"
        "const char* getNamedResource (const char* name, int& size)\n{\n"
        "    for (const auto& entry : entries)\n    {\n"
        "        if (std::strcmp (entry.name, name) == 0)\n        {\n            size = *entry.size;\n            return entry.data;\n        }\n    }\n"
        "    size = 0;\n    return nullptr;\n}\n}\n")

    kgrt_write_if_changed("${dir}/${ARG_HEADER_NAME}" "${header}")
    kgrt_write_if_changed("${dir}/${target}_lookup.cpp" "${cpp}")
    kgrt_write_if_changed("${dir}/${target}_data.S" "${asm}")

    add_library(${target} STATIC "${dir}/${target}_lookup.cpp" "${dir}/${target}_data.S")
    set_source_files_properties("${dir}/${target}_data.S" PROPERTIES OBJECT_DEPENDS "${ARG_SOURCES}")
    target_include_directories(${target} PUBLIC "${dir}")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON UNITY_BUILD OFF)
endfunction()
