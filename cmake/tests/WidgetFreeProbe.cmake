# Configures small projects built with OrvelModule.cmake and checks that the widget-free check stops
# each faulty one with its message and lets the clean one through.
#   cmake -DORVEL_CMAKE_DIR=<cmake folder> -DWORK_DIR=<scratch folder> -DGENERATOR=<generator>
#         -DCXX=<compiler> -DQT_DIR=<Qt6_DIR> -P WidgetFreeProbe.cmake
#
# Each project has two module folders, "model" and then "other" (configured after it, so a link to a
# target of "other" is judged only once that target exists).

set(_cpp "int probeValue() { return 1; }\n")

# name | model/CMakeLists.txt | other/CMakeLists.txt | first line of model/Model.cpp | expected failure ("-": passes)
set(_cases
    "include_widget|orvel_module(probe_core LIBS Qt6::Core)|orvel_module(other_core LIBS Qt6::Core)|#include <QWidget>|model/Model.cpp belongs to the widget-free probe_core and cannot include <QWidget>"
    "include_window_layer|orvel_module(probe_core LIBS Qt6::Core)|orvel_module(other_core LIBS Qt6::Core)|#include \"platform/ui/Dialogs.h\"|cannot include <platform/ui/Dialogs.h>"
    "link_window_library_named_core|orvel_module(probe_core LIBS fake_core Qt6::Core)|add_library(fake_core STATIC Other.cpp)\ntarget_link_libraries(fake_core PUBLIC Qt6::Widgets)|#include <QString>|probe_core is widget-free and cannot link fake_core"
    "include_window_header|orvel_module(probe_core LIBS Qt6::Core)|orvel_module(other LIBS Qt6::Widgets)|#include \"other/Dialog.h\"|model/Model.cpp belongs to the widget-free probe_core and cannot include <other/Dialog.h>"
    "split_core_links_gui|orvel_module(probe CORE_LIBS Qt6::Gui LIBS Qt6::Widgets)|orvel_module(other_core LIBS Qt6::Core)|#include <QString>|probe_core is widget-free and cannot link Qt6::Gui"
    "link_window_package_of_the_folder|find_package(Qt6 REQUIRED COMPONENTS PrintSupport)\norvel_module(probe_core LIBS Qt6::PrintSupport)|orvel_module(other_core LIBS Qt6::Core)|#include <QString>|probe_core is widget-free and cannot link Qt6::PrintSupport"
    "clean|orvel_module(probe CORE_LIBS other_core Qt6::Core LIBS Qt6::Widgets WINDOWS Window.cpp)|find_package(ZLIB REQUIRED)\norvel_module(other_core LIBS ZLIB::ZLIB Qt6::Network Qt6::Core)|#include \"other/Dialog.h\"|-")

set(_failures)
foreach(_case ${_cases})
    string(REPLACE "|" ";" _fields "${_case}")
    list(GET _fields 0 _name)
    list(GET _fields 1 _model)
    list(GET _fields 2 _other)
    list(GET _fields 3 _include)
    list(GET _fields 4 _expected)
    set(_src ${WORK_DIR}/${_name}/src)
    set(_bin ${WORK_DIR}/${_name}/bin)
    file(REMOVE_RECURSE ${WORK_DIR}/${_name})
    file(WRITE ${_src}/CMakeLists.txt
        "cmake_minimum_required(VERSION 3.25)\nproject(Probe LANGUAGES CXX)\n"
        "find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network)\n"
        "include(${ORVEL_CMAKE_DIR}/OrvelModule.cmake)\n"
        "add_subdirectory(model)\nadd_subdirectory(other)\n")
    file(WRITE ${_src}/model/CMakeLists.txt "${_model}\n")
    file(WRITE ${_src}/model/Model.cpp "${_include}\n${_cpp}")
    file(WRITE ${_src}/model/Window.cpp "#include <QWidget>\nint probeWindow() { return 2; }\n")
    file(WRITE ${_src}/other/CMakeLists.txt "${_other}\n")
    file(WRITE ${_src}/other/Other.cpp "#include <QString>\nint probeOther() { return 3; }\n")
    file(WRITE ${_src}/other/Dialog.h "int probeDialog();\n")
    if(NOT _name STREQUAL "clean")
        file(REMOVE ${_src}/model/Window.cpp)
    endif()

    execute_process(COMMAND ${CMAKE_COMMAND} -S ${_src} -B ${_bin} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
            -DQt6_DIR=${QT_DIR}
        RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
    # CMake wraps its messages: compare the text with its line breaks and indents folded.
    string(REGEX REPLACE "[ \n]+" " " _said "${_out} ${_err}")
    if(_expected STREQUAL "-")
        if(_rc EQUAL 0)
            message(STATUS "${_name}: configured, as it must")
        else()
            list(APPEND _failures "${_name}: the clean project did not configure:\n${_err}")
        endif()
    elseif(_rc EQUAL 0)
        list(APPEND _failures "${_name}: configured, but the check had to stop it with \"${_expected}\"")
    else()
        string(FIND "${_said}" "${_expected}" _at)
        if(_at EQUAL -1)
            list(APPEND _failures "${_name}: stopped, but not with \"${_expected}\":\n${_err}")
        else()
            message(STATUS "${_name}: stopped, as it must: ${_expected}")
        endif()
    endif()
endforeach()

if(_failures)
    list(JOIN _failures "\n" _text)
    message(FATAL_ERROR "${_text}")
endif()
