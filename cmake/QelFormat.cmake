# clang-format over the C++ sources that git tracks (.cpp and .h), less the files listed in
# .clang-format-pending (not yet formatted; one path a line, '#' starts a comment).
#   cmake -DSOURCE_DIR=<project> -DCLANG_FORMAT=<program> -DMODE=check|fix -P QelFormat.cmake
# check: names every file whose formatting differs and fails; fix: formats the files in place.
# Formatting a pending file and taking it off the list brings it under the check.
cmake_minimum_required(VERSION 3.25)

if(NOT MODE MATCHES "^(check|fix)$")
    message(FATAL_ERROR "MODE must be check or fix")
endif()
if(NOT CLANG_FORMAT)
    find_program(CLANG_FORMAT NAMES clang-format-14)
endif()
if(NOT CLANG_FORMAT)
    message(FATAL_ERROR "clang-format-14 not found (apt-get install clang-format-14)")
endif()
find_program(GIT git)
if(NOT GIT)
    message(FATAL_ERROR "git not found: the checked files are the ones git tracks")
endif()

execute_process(COMMAND ${GIT} ls-files -- "*.cpp" "*.h"
                WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE tracked RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "git ls-files failed in ${SOURCE_DIR}")
endif()
string(REPLACE "\n" ";" tracked "${tracked}")

set(pending)
if(EXISTS ${SOURCE_DIR}/.clang-format-pending)
    file(STRINGS ${SOURCE_DIR}/.clang-format-pending lines)
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(line AND NOT line MATCHES "^#")
            list(APPEND pending ${line})
        endif()
    endforeach()
endif()

set(files)
foreach(file IN LISTS tracked)
    if(file AND NOT file IN_LIST pending AND EXISTS ${SOURCE_DIR}/${file})
        list(APPEND files ${file})
    endif()
endforeach()
list(LENGTH files count)

if(MODE STREQUAL "fix")
    if(files)
        execute_process(COMMAND ${CLANG_FORMAT} -i ${files} WORKING_DIRECTORY ${SOURCE_DIR}
                        RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "clang-format failed")
        endif()
    endif()
    message(STATUS "formatted ${count} files")
    return()
endif()

set(dirty)
foreach(file IN LISTS files)
    execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${file}
                    WORKING_DIRECTORY ${SOURCE_DIR}
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(NOT rc EQUAL 0)
        list(APPEND dirty ${file})
    endif()
endforeach()
if(dirty)
    list(JOIN dirty "\n  " names)
    message(FATAL_ERROR "clang-format would change:\n  ${names}\n"
                        "run: cmake --build <build dir> --target format")
endif()
list(LENGTH pending pending_count)
message(STATUS "clang-format: ${count} files clean, ${pending_count} pending")
