# One module folder = one static library built from every source in the folder, and one GoogleTest
# executable built from every source in its tests/ folder.
#
#   orvel_module(<target> [LIBS <libs...>] [TEST_LIBS <libs...>] [PCH <headers...>])
function(orvel_module target)
    cmake_parse_arguments(M "" "" "LIBS;TEST_LIBS;PCH" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT _src)
        message(STATUS "${target}: no sources yet")
        return()
    endif()
    add_library(${target} STATIC ${_src})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_LIBS})
    if(M_PCH)
        target_precompile_headers(${target} PRIVATE ${M_PCH})
    endif()

    file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
    if(_tests)
        add_executable(${target}_tests ${_tests})
        target_link_libraries(${target}_tests PRIVATE ${target} orvel_test_support ${M_TEST_LIBS})
        target_compile_definitions(${target}_tests PRIVATE
            ORVEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
        if(M_PCH)
            target_precompile_headers(${target}_tests PRIVATE ${M_PCH} <gtest/gtest.h>)
        endif()
        # PRE_TEST: listing the tests runs the binary, which must not happen at build time.
        gtest_discover_tests(${target}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
            PROPERTIES TIMEOUT 120)
    endif()
endfunction()
