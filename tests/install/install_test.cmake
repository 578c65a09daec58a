# Installs the built library into a fresh prefix, then builds and runs small consumers:
#   - <qel/qel.h> brings in every installed header;
#   - qel::qel through find_package(qel) and through pkg-config's qel.pc, a program that uses
#     every public class through <qel/qel.h> alone;
#   - qel::core alone through find_package(qel) and through qel-core.pc, with no Cairo on the
#     link line (the pkg-config link line is checked, and the program must link without it).
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DSDF=... [-DEXTRA_FLAGS=...] -P install_test.cmake
cmake_minimum_required(VERSION 3.25)

function(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "failed (${rc}): ${ARGV}\n${out}\n${err}")
    endif()
    set(last_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The umbrella header brings in every installed header but the Qt widgets' (which need Qt's
# headers); the consumer below uses every public class through it alone.
run(${CXX} -std=c++20 -x c++ -MM -I${prefix}/include ${prefix}/include/qel/qel.h)
string(REPLACE "\\\n" " " deps "${last_output}")
file(GLOB headers ${prefix}/include/qel/*.h)
foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    if(NOT name MATCHES "^(qel|qt)\\.h$" AND NOT deps MATCHES "/qel/${name}")
        message(FATAL_ERROR "<qel/qel.h> does not bring in <qel/${name}>")
    endif()
endforeach()

# find_package(qel) from other CMake projects.
foreach(consumer consumer consumer_core)
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/${consumer} -B ${WORK_DIR}/${consumer}-build
        -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release
        "-DCMAKE_CXX_FLAGS=${EXTRA_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}")
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/${consumer}-build --verbose)
    if(consumer STREQUAL "consumer_core" AND last_output MATCHES "cairo")
        message(FATAL_ERROR "the core consumer's build names Cairo:\n${last_output}")
    endif()
endforeach()
run(${WORK_DIR}/consumer-build/consumer)
message(STATUS "find_package consumer: ${last_output}")
run(${WORK_DIR}/consumer_core-build/core_consumer ${SDF} ${WORK_DIR}/core-out.sdf)
message(STATUS "find_package core consumer: ${last_output}")

# pkg-config qel and qel-core.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
    file(GLOB pc_dirs ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
    list(JOIN pc_dirs ":" pc_path)
    set(ENV{PKG_CONFIG_PATH} "${pc_path}")
    separate_arguments(extra UNIX_COMMAND "${EXTRA_FLAGS}")

    run(${PKG_CONFIG} --cflags --libs --static qel)
    string(STRIP "${last_output}" flags)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    run(${CXX} ${extra} ${SOURCE_DIR}/consumer/main.cpp -o ${WORK_DIR}/pc-consumer ${flags})
    run(${WORK_DIR}/pc-consumer)
    message(STATUS "pkg-config consumer: ${last_output}")

    run(${PKG_CONFIG} --cflags --libs --static qel-core)
    string(STRIP "${last_output}" flags)
    if(flags MATCHES "cairo")
        message(FATAL_ERROR "qel-core.pc names Cairo: ${flags}")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    run(${CXX} ${extra} ${SOURCE_DIR}/consumer_core/main.cpp -o ${WORK_DIR}/pc-core-consumer ${flags})
    run(${WORK_DIR}/pc-core-consumer ${SDF} ${WORK_DIR}/pc-core-out.sdf)
    message(STATUS "pkg-config core consumer: ${last_output}")
endif()
