# Warning and sanitizer flags shared by every target of the project.
add_library(qel_build_flags INTERFACE)
target_compile_options(qel_build_flags INTERFACE -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    # g++ 12 reports std::string concatenations with literals as out-of-bounds copies at -O2
    # (false positives inside libstdc++ that depend on the lengths of the literals, e.g. the
    # build's own paths). The sanitizer build checks real bounds at run time.
    target_compile_options(qel_build_flags INTERFACE
        -Wno-array-bounds -Wno-restrict -Wno-stringop-overflow)
endif()
if(QEL_WERROR)
    target_compile_options(qel_build_flags INTERFACE -Werror)
endif()
if(QEL_SANITIZE)
    # Line tables (-g1) are all a sanitizer report needs for file and line; full debug
    # information doubles the compile and link time of the instrumented build.
    target_compile_options(qel_build_flags INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
    target_link_options(qel_build_flags INTERFACE -fsanitize=address,undefined)
endif()

# qel_target_defaults(<target>): the project's flags on a target of its own.
function(qel_target_defaults target)
    target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:qel_build_flags>)
endfunction()

# Fuzzing: the library and everything linked with it get coverage and sanitizer
# instrumentation, so that the fuzzers see inside the parsers.
if(QEL_FUZZ)
    target_compile_options(qel_build_flags INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g)
    target_link_options(qel_build_flags INTERFACE -fsanitize=address,undefined)
endif()
