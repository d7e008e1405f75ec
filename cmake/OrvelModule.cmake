# One module folder = one static library built from every source in the folder, and one GoogleTest
# executable built from every source in its tests/ folder.
#
#   orvel_module(<target> [LIBS <libs...>] [TEST_LIBS <libs...>] [PCH <headers...>])
#
# PCH headers are precompiled only when each file compiles on its own: in a unity build a batch parses
# them once anyway, and making a precompiled header for every target cost more than it saved.
#
# Widget-free cores. Logic (records, file formats, protocols, run loops) builds without Qt Widgets:
#
#   orvel_module(<target> CORE_LIBS <libs...> [WINDOWS <files...>] [CORE <files...>]
#                [CORE_TESTS <files...>] [WINDOW_TESTS <files...>] [CORE_TEST_LIBS <libs...>] ...)
#
# The window layer, <target>, is the files named frm* and those in WINDOWS, less those in CORE (the
# original's invisible forms, which hold no window); it links LIBS and the core. Every other file builds
# <target>_core, which links CORE_LIBS alone. A target whose own name ends in _core is all core.
#
# Widget-free is a target property, ORVEL_WIDGET_FREE, that orvel_module sets on the cores and their
# test programs (orvel_widget_free(<targets...>) sets it on a target made otherwise); the checks read
# the property, not the name (a library named *_core must have it). Such a target may link only Qt Core,
# Network and Test, OpenSSL, zlib, GoogleTest and targets with the property; its files may not include a
# Qt Gui or Widgets header, the window layer's (platform/ui, platform/web) nor a header of a target
# without the property (a widget-free header that sits in a window library).
#
# The build proves it, whatever the sources look like:
# - its compiles see Qt's headers through a folder of the build tree that holds Qt Core, Network and Test
#   alone, so that <QtWidgets/QWidget> is not found;
# - cmake/WidgetFree.h, forced into each of its files, stops the compile of any Qt Gui or Widgets header
#   that is found anyway (through a folder added by hand, or the system's);
# - the generate step fails when it links Qt Gui or Widgets or a library without the property, directly
#   or through any other library, imported ones included: "<target>-is-widget-free-and-cannot-link-<lib>".
# At the end of the configure step a first check reads its files and links as the CMakeLists name them,
# and names an offending include or link early.
#
# Tests: tests/<Name>Test.cpp tests the core when <Name>.cpp is a core file, or when it is listed in
# CORE_TESTS (unless listed in WINDOW_TESTS); those build <core>_tests, which runs on a QCoreApplication
# (no screen at all). The other tests build <target>_tests on the offscreen QApplication.
#
# CTest labels: "server" for the tests of a file that starts a local server, "unit" for the others;
# "core" as well for the tests of the widget-free cores (the sanitizer build runs these).

include_guard(GLOBAL)

# Include folders whose headers a widget-free core must not use.
function(_orvel_window_header_dirs out)
    set(_dirs)
    foreach(_qt Qt6::Gui Qt6::Widgets Qt6::WebEngineWidgets Qt6::WebEngineCore)
        if(TARGET ${_qt})
            get_target_property(_inc ${_qt} INTERFACE_INCLUDE_DIRECTORIES)
            foreach(_dir ${_inc})
                if(_dir MATCHES "/Qt(Gui|Widgets|WebEngineWidgets|WebEngineCore)$")
                    list(APPEND _dirs ${_dir})
                endif()
            endforeach()
        endif()
    endforeach()
    set(${out} ${_dirs} PARENT_SCOPE)
endfunction()

# Widget-freedom is a property of a target, ORVEL_WIDGET_FREE, never a name: orvel_module sets it on the
# cores it makes and on their test programs, orvel_widget_free(<targets...>) on a target made otherwise.
function(orvel_widget_free)
    set_target_properties(${ARGN} PROPERTIES ORVEL_WIDGET_FREE TRUE)
endfunction()

# Every target of `dir` and the folders below it.
function(_orvel_targets_below dir out)
    get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(_sub ${_subdirs})
        _orvel_targets_below(${_sub} _more)
        list(APPEND _targets ${_more})
    endforeach()
    set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# The sources of `target` as absolute paths, the generated ones left out.
function(_orvel_target_files target out)
    get_target_property(_sources ${target} SOURCES)
    get_target_property(_dir ${target} SOURCE_DIR)
    set(_files)
    foreach(_file ${_sources})
        if(_file MATCHES "\\$<")
            continue()
        endif()
        get_filename_component(_file ${_file} ABSOLUTE BASE_DIR ${_dir})
        if(EXISTS ${_file})
            list(APPEND _files ${_file})
        endif()
    endforeach()
    set(${out} ${_files} PARENT_SCOPE)
endfunction()

# Stops the configuration when `item`, linked by the widget-free `target`, is not widget-free itself: a
# target with the property (checked in its turn), or from outside, Qt Core, Network or Test, OpenSSL,
# zlib, the HTML5 parser gumbo, GoogleTest or the dynamic loader. An outside package's imported target
# is seen only in the folder that found it, so those are known by their names.
function(_orvel_check_widget_free_link target item)
    if(item MATCHES "^::@")
        return() # CMake's marker of a link added from another folder
    endif()
    if(item MATCHES "^\\$<LINK_ONLY:(.*)>$")
        set(item ${CMAKE_MATCH_1})
    endif()
    set(_name ${item})
    if(TARGET ${item})
        get_target_property(_aliased ${item} ALIASED_TARGET)
        if(_aliased)
            set(_name ${_aliased})
        endif()
        get_target_property(_free ${_name} ORVEL_WIDGET_FREE)
        if(_free)
            return()
        endif()
        get_target_property(_imported ${_name} IMPORTED)
    else()
        # Not seen here: an imported target of another folder, or a plain library name.
        string(FIND "${item}" "::" _at)
        if(_at EQUAL -1)
            set(_imported FALSE)
        else()
            set(_imported TRUE)
        endif()
    endif()
    if(_imported AND _name MATCHES "^(Qt6::(Core|Network|Test)|OpenSSL::.*|ZLIB::ZLIB|GTest::.*|PkgConfig::GUMBO)$")
        return()
    endif()
    if(NOT TARGET ${item} AND CMAKE_DL_LIBS AND item STREQUAL CMAKE_DL_LIBS)
        return()
    endif()
    message(FATAL_ERROR "${target} is widget-free and cannot link ${item}: it links only Qt Core, Network and "
        "Test, OpenSSL, zlib, the HTML5 parser gumbo and targets with the property ORVEL_WIDGET_FREE (the cores of orvel_module)")
endfunction()

# Stops the configuration when a source of the widget-free `target` includes a Qt Gui or Widgets header,
# the window layer's (platform/ui, platform/web) or a header that belongs to a target without the
# property alone. `_orvel_window_file_<path>` names the latter, `_orvel_shared_file_<path>` the files of
# both kinds of target (set by the caller).
function(_orvel_check_widget_free_includes target dirs)
    _orvel_target_files(${target} _files)
    foreach(_file ${_files})
        # A header shared with a window target (the tests/ folder's) is the compiler's to judge.
        if(NOT _file MATCHES "\\.(cpp|h)$" OR (_file MATCHES "\\.h$" AND DEFINED "_orvel_shared_file_${_file}"))
            continue()
        endif()
        get_filename_component(_here ${_file} DIRECTORY)
        file(STRINGS ${_file} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(_line ${_includes})
            string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" _match "${_line}")
            set(_header ${CMAKE_MATCH_1})
            set(_bad FALSE)
            if(_header MATCHES "^(QtGui|QtWidgets|QtWebEngine[A-Za-z]*)/" OR _header MATCHES "^platform/(ui|web)/")
                set(_bad TRUE)
            elseif(_header MATCHES "^Q[A-Za-z0-9]+$")
                foreach(_dir ${dirs})
                    if(EXISTS ${_dir}/${_header})
                        set(_bad TRUE)
                    endif()
                endforeach()
            else()
                # A header of a target without the property, by the include path or beside the file.
                foreach(_base ${PROJECT_SOURCE_DIR} ${_here})
                    get_filename_component(_path ${_header} ABSOLUTE BASE_DIR ${_base})
                    if(DEFINED "_orvel_window_file_${_path}")
                        set(_bad TRUE)
                    endif()
                endforeach()
            endif()
            if(_bad)
                file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_file})
                message(FATAL_ERROR "${_rel} belongs to the widget-free ${target} and cannot include <${_header}>; "
                    "move the window code into a window file (frm*, or the module's WINDOWS list)")
            endif()
        endforeach()
    endforeach()
endfunction()

set(_ORVEL_WIDGET_FREE_GUARD ${CMAKE_CURRENT_LIST_DIR}/WidgetFree.h)

# Qt's include folder holds every Qt module. The widget-free targets get, in its place, a folder of links
# to the Core, Network and Test folders alone: the include folders of the Qt targets they may link (and
# of those these link) name it when the target that uses them has the property.
function(_orvel_widget_free_qt_folder)
    if(NOT TARGET Qt6::Core)
        return()
    endif()
    get_target_property(_inc Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
    set(_qt)
    foreach(_dir ${_inc})
        if(_dir MATCHES "/QtCore$")
            get_filename_component(_qt ${_dir} DIRECTORY)
        endif()
    endforeach()
    if(NOT _qt)
        message(FATAL_ERROR "Qt6::Core names no QtCore include folder; the widget-free targets need one")
    endif()
    set(_free ${CMAKE_BINARY_DIR}/orvel_widget_free_qt)
    file(REMOVE_RECURSE ${_free})
    file(MAKE_DIRECTORY ${_free})
    foreach(_module QtCore QtNetwork QtTest)
        if(EXISTS ${_qt}/${_module})
            file(CREATE_LINK ${_qt}/${_module} ${_free}/${_module} SYMBOLIC)
        endif()
    endforeach()
    set(_is_free "$<BOOL:$<TARGET_PROPERTY:ORVEL_WIDGET_FREE>>")
    get_property(_imported DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY IMPORTED_TARGETS)
    foreach(_target ${_imported})
        get_target_property(_inc ${_target} INTERFACE_INCLUDE_DIRECTORIES)
        if(NOT _inc)
            continue()
        endif()
        set(_new)
        foreach(_dir ${_inc})
            if(_dir STREQUAL _qt)
                set(_dir "$<IF:${_is_free},${_free},${_dir}>")
            elseif(_dir MATCHES "^(.*)/(Qt[A-Za-z0-9]+)$" AND CMAKE_MATCH_1 STREQUAL _qt)
                set(_module ${CMAKE_MATCH_2})
                if(_module MATCHES "^Qt(Core|Network|Test)$")
                    set(_dir "$<IF:${_is_free},${_free}/${_module},${_dir}>")
                else()
                    set(_dir "$<$<NOT:${_is_free}>:${_dir}>")
                endif()
            endif()
            list(APPEND _new "${_dir}")
        endforeach()
        if(NOT _new STREQUAL _inc)
            set_target_properties(${_target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_new}")
        endif()
    endforeach()
endfunction()

# Makes the generate step fail when a widget-free target links `lib`, directly or through other
# libraries: what `lib` hands on to the targets that link it then names a target that cannot exist, after
# the one that links it. CMake stops with 'Target "<target>-is-widget-free-and-cannot-link-<lib>" not
# found'.
function(_orvel_refuse_widget_free_link lib)
    set(_missing "$<TARGET_PROPERTY:NAME>-is-widget-free-and-cannot-link-${lib}")
    set_property(TARGET ${lib} APPEND PROPERTY INTERFACE_LINK_LIBRARIES
        "$<$<BOOL:$<TARGET_PROPERTY:ORVEL_WIDGET_FREE>>:$<TARGET_PROPERTY:${_missing},NAME>>")
endfunction()

# Checks every target with the property once the whole tree is configured, when every target it may link
# exists, and makes the build prove the rule (see the top of this file).
function(_orvel_check_widget_free_targets)
    _orvel_targets_below(${CMAKE_SOURCE_DIR} _targets)
    set(_free)
    foreach(_target ${_targets})
        get_target_property(_is ${_target} ORVEL_WIDGET_FREE)
        if(_is)
            list(APPEND _free ${_target})
        endif()
    endforeach()
    # The files of the targets without the property, and those of both kinds of target.
    foreach(_target ${_targets})
        if(NOT _target IN_LIST _free)
            _orvel_target_files(${_target} _files)
            foreach(_file ${_files})
                set("_orvel_window_file_${_file}" TRUE)
            endforeach()
        endif()
    endforeach()
    foreach(_target ${_free})
        _orvel_target_files(${_target} _files)
        foreach(_file ${_files})
            if(DEFINED "_orvel_window_file_${_file}")
                set("_orvel_shared_file_${_file}" TRUE)
            endif()
            unset("_orvel_window_file_${_file}")
        endforeach()
    endforeach()
    _orvel_window_header_dirs(_dirs)
    foreach(_target ${_free})
        get_target_property(_links ${_target} LINK_LIBRARIES)
        get_target_property(_interface ${_target} INTERFACE_LINK_LIBRARIES)
        foreach(_item ${_links} ${_interface})
            if(NOT _item MATCHES "-NOTFOUND$")
                _orvel_check_widget_free_link(${_target} ${_item})
            endif()
        endforeach()
        _orvel_check_widget_free_includes(${_target} "${_dirs}")
    endforeach()

    # A core made without orvel_module and without orvel_widget_free would escape every check.
    foreach(_target ${_targets})
        get_target_property(_type ${_target} TYPE)
        if(_target MATCHES "_core$" AND _type MATCHES "_LIBRARY$" AND NOT _target IN_LIST _free)
            message(FATAL_ERROR "${_target} is named as a widget-free core but lacks the property "
                "ORVEL_WIDGET_FREE: make it with orvel_module, or mark it with orvel_widget_free")
        endif()
    endforeach()

    # What the build proves.
    _orvel_widget_free_qt_folder()
    foreach(_target ${_free})
        get_target_property(_type ${_target} TYPE)
        get_target_property(_pch ${_target} PRECOMPILE_HEADERS)
        if(_pch)
            # The compiler takes a precompiled header only when nothing comes before it: the guard comes
            # first inside it.
            set_target_properties(${_target} PROPERTIES PRECOMPILE_HEADERS "${_ORVEL_WIDGET_FREE_GUARD};${_pch}")
            # (A file of such a target with SKIP_PRECOMPILE_HEADERS goes without the guard; none has it.)
        elseif(NOT _type STREQUAL "INTERFACE_LIBRARY")
            target_compile_options(${_target} PRIVATE "SHELL:-include ${_ORVEL_WIDGET_FREE_GUARD}")
        endif()
    endforeach()
    foreach(_target ${_targets})
        get_target_property(_type ${_target} TYPE)
        if(_type MATCHES "^(STATIC|SHARED|OBJECT|INTERFACE)_LIBRARY$" AND NOT _target IN_LIST _free)
            _orvel_refuse_widget_free_link(${_target})
        endif()
    endforeach()
    foreach(_qt Qt6::Gui Qt6::Widgets)
        if(TARGET ${_qt})
            _orvel_refuse_widget_free_link(${_qt})
        endif()
    endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _orvel_check_widget_free_targets)

# A test's hang bound in seconds: under the sanitizers everything runs several times slower.
function(orvel_hang_bound out seconds)
    if(ORVEL_SANITIZE)
        math(EXPR seconds "${seconds} * 5")
    endif()
    set(${out} ${seconds} PARENT_SCOPE)
endfunction()

# Registers the tests `exe` holds with CTest, labelled: those of `server_suites` "server", the others
# "unit", each with `extra_labels` too.
function(_orvel_discover_tests exe)
    cmake_parse_arguments(D "" "" "EXTRA_LABELS;SERVER_SUITES" ${ARGN})
    orvel_hang_bound(_timeout 180)
    set(_common DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${_timeout})
    # PRE_TEST: listing the tests runs the binary, which must not happen at build time.
    if(D_SERVER_SUITES)
        list(REMOVE_DUPLICATES D_SERVER_SUITES)
        list(TRANSFORM D_SERVER_SUITES APPEND ".*")
        list(JOIN D_SERVER_SUITES ":" _filter)
        gtest_discover_tests(${exe} ${_common} TEST_FILTER "-${_filter}" TEST_LIST ${exe}_UNIT)
        gtest_discover_tests(${exe} ${_common} TEST_FILTER "${_filter}" TEST_LIST ${exe}_SERVER)
    else()
        gtest_discover_tests(${exe} ${_common} TEST_LIST ${exe}_UNIT)
    endif()
    # The discovered tests' properties pass through a flat list, which cannot hold a list of labels:
    # a file CTest reads after the discovery sets them.
    set(_unit unit ${D_EXTRA_LABELS})
    set(_server server ${D_EXTRA_LABELS})
    set(_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_labels.cmake)
    file(WRITE ${_file}
        "if(${exe}_UNIT)\n    set_tests_properties(\${${exe}_UNIT} PROPERTIES LABELS \"${_unit}\")\nendif()\n"
        "if(${exe}_SERVER)\n    set_tests_properties(\${${exe}_SERVER} PROPERTIES LABELS \"${_server}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_file})
endfunction()

# The suites of the test files that start a local server (a real one from a Debian package, or the
# scripted HTTP server), for the "server" label.
function(_orvel_server_suites out)
    set(_suites)
    foreach(_file ${ARGN})
        if(NOT _file MATCHES "\\.cpp$")
            continue()
        endif()
        file(READ ${_file} _text)
        if(_text MATCHES "start(Static|Scripted)HttpServer|LocalServer|PostfixServer|QTcpServer|SocketControl")
            string(REGEX MATCHALL "(TEST|TEST_F|TEST_P)\\([ \t\r\n]*[A-Za-z0-9_]+" _heads "${_text}")
            foreach(_head ${_heads})
                string(REGEX REPLACE "^[A-Z_]+\\([ \t\r\n]*" "" _suite "${_head}")
                if(_head MATCHES "^TEST_P")
                    list(APPEND _suites "*/${_suite}")
                else()
                    list(APPEND _suites ${_suite})
                endif()
            endforeach()
        endif()
    endforeach()
    set(${out} ${_suites} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/UnityApart.cmake)

# Keeps the sources of the unity build's exception list out of the batches.
function(_orvel_unity_apart)
    foreach(_file ${ARGN})
        file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_file})
        if(_rel IN_LIST ORVEL_UNITY_APART)
            set_source_files_properties(${_file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()

function(_orvel_test_executable exe)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;PCH;LABELS" ${ARGN})
    _orvel_unity_apart(${T_SOURCES})
    add_executable(${exe} ${T_SOURCES})
    target_link_libraries(${exe} PRIVATE ${T_LIBS})
    target_compile_definitions(${exe} PRIVATE ORVEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    if(T_PCH AND NOT CMAKE_UNITY_BUILD)
        target_precompile_headers(${exe} PRIVATE ${T_PCH} <gtest/gtest.h>)
    endif()
    if("core" IN_LIST T_LABELS)
        set_property(GLOBAL APPEND PROPERTY ORVEL_CORE_TESTS ${exe})
    endif()
    _orvel_server_suites(_server ${T_SOURCES})
    list(REMOVE_ITEM T_LABELS unit)
    _orvel_discover_tests(${exe} EXTRA_LABELS ${T_LABELS} SERVER_SUITES ${_server})
endfunction()

function(_orvel_library target)
    cmake_parse_arguments(L "" "" "SOURCES;LIBS;PCH" ${ARGN})
    _orvel_unity_apart(${L_SOURCES})
    add_library(${target} STATIC ${L_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${L_LIBS})
    if(L_PCH AND NOT CMAKE_UNITY_BUILD)
        target_precompile_headers(${target} PRIVATE ${L_PCH})
    endif()
endfunction()

function(orvel_module target)
    cmake_parse_arguments(M "" ""
        "LIBS;TEST_LIBS;PCH;CORE_LIBS;WINDOWS;CORE;CORE_TESTS;WINDOW_TESTS;CORE_TEST_LIBS" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT _src)
        message(STATUS "${target}: no sources yet")
        return()
    endif()
    file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)

    set(_split FALSE)
    if(DEFINED M_CORE_LIBS OR "CORE_LIBS" IN_LIST M_KEYWORDS_MISSING_VALUES)
        set(_split TRUE)
    endif()

    if(target MATCHES "_core$")
        # All core: the library and its tests have no windows.
        _orvel_library(${target} SOURCES ${_src} LIBS ${M_LIBS} PCH ${M_PCH})
        orvel_widget_free(${target})
        if(_tests)
            _orvel_test_executable(${target}_tests SOURCES ${_tests} PCH ${M_PCH} LABELS unit core
                LIBS ${target} orvel_core_test_main ${M_TEST_LIBS})
            orvel_widget_free(${target}_tests)
        endif()
        return()
    endif()

    if(NOT _split)
        _orvel_library(${target} SOURCES ${_src} LIBS ${M_LIBS} PCH ${M_PCH})
        if(_tests)
            _orvel_test_executable(${target}_tests SOURCES ${_tests} PCH ${M_PCH} LABELS unit
                LIBS ${target} orvel_test_support ${M_TEST_LIBS})
        endif()
        return()
    endif()

    # Which files are the window layer.
    set(_window)
    set(_core)
    list(TRANSFORM M_WINDOWS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    list(TRANSFORM M_CORE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    foreach(_file ${M_WINDOWS} ${M_CORE})
        if(NOT EXISTS ${_file})
            message(FATAL_ERROR "${target}: ${_file} named in CMakeLists.txt does not exist")
        endif()
    endforeach()
    foreach(_file ${_src})
        get_filename_component(_name ${_file} NAME)
        if(_file IN_LIST M_CORE)
            list(APPEND _core ${_file})
        elseif(_name MATCHES "^frm" OR _file IN_LIST M_WINDOWS)
            list(APPEND _window ${_file})
        else()
            list(APPEND _core ${_file})
        endif()
    endforeach()

    # The window layer's precompiled headers may hold widget headers; the core takes the others.
    set(_core_pch)
    foreach(_h ${M_PCH})
        if(NOT _h MATCHES "^<Q(Widget|Dialog|MainWindow)>$")
            list(APPEND _core_pch ${_h})
        endif()
    endforeach()
    _orvel_library(${target}_core SOURCES ${_core} LIBS ${M_CORE_LIBS} PCH ${_core_pch})
    orvel_widget_free(${target}_core)

    if(_window)
        _orvel_library(${target} SOURCES ${_window} LIBS ${target}_core ${M_LIBS} PCH ${M_PCH})
    else()
        add_library(${target} INTERFACE)
        target_link_libraries(${target} INTERFACE ${target}_core ${M_LIBS})
    endif()

    if(NOT _tests)
        return()
    endif()
    list(TRANSFORM M_CORE_TESTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/tests/)
    list(TRANSFORM M_WINDOW_TESTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/tests/)
    set(_core_tests)
    set(_window_tests)
    set(_headers)
    foreach(_file ${_tests})
        get_filename_component(_name ${_file} NAME)
        if(_name MATCHES "\\.h$")
            list(APPEND _headers ${_file})
            continue()
        endif()
        string(REGEX REPLACE "Test\\.cpp$" ".cpp" _tested ${_name})
        if(_file IN_LIST M_WINDOW_TESTS)
            list(APPEND _window_tests ${_file})
        elseif(_file IN_LIST M_CORE_TESTS OR ${CMAKE_CURRENT_SOURCE_DIR}/${_tested} IN_LIST _core)
            list(APPEND _core_tests ${_file})
        else()
            list(APPEND _window_tests ${_file})
        endif()
    endforeach()
    if(_core_tests)
        _orvel_test_executable(${target}_core_tests SOURCES ${_core_tests} ${_headers} PCH ${_core_pch}
            LABELS unit core LIBS ${target}_core orvel_core_test_main ${M_CORE_TEST_LIBS})
        orvel_widget_free(${target}_core_tests)
    endif()
    if(_window_tests)
        _orvel_test_executable(${target}_tests SOURCES ${_window_tests} ${_headers} PCH ${M_PCH} LABELS unit
            LIBS ${target} orvel_test_support ${M_TEST_LIBS})
    endif()
endfunction()
