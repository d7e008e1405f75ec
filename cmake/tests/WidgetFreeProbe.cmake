# Configures small projects built with OrvelModule.cmake and checks that the widget-free check stops
# each faulty one with its message and lets the clean one through; then builds others whose fault only
# the build can see, and checks that the compile or the generate step refuses each.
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

# Splits a case of a table into the variables named after it, in order.
function(_probe_fields case)
    string(REPLACE "|" ";" _fields "${case}")
    set(_index 0)
    foreach(_var ${ARGN})
        list(GET _fields ${_index} _value)
        set(${_var} "${_value}" PARENT_SCOPE)
        math(EXPR _index "${_index} + 1")
    endforeach()
endfunction()

# Writes the project of case `name` with model/CMakeLists.txt `model`, other/CMakeLists.txt `other` and
# model/Model.cpp beginning with `source`; the caller adds other files of the model.
function(_probe_project name model other source)
    set(_src ${WORK_DIR}/${name}/src)
    file(REMOVE_RECURSE ${WORK_DIR}/${name})
    file(WRITE ${_src}/CMakeLists.txt
        "cmake_minimum_required(VERSION 3.25)\nproject(Probe LANGUAGES CXX)\nset(CMAKE_AUTOMOC ON)\n"
        "find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network Test)\n"
        "include(${ORVEL_CMAKE_DIR}/OrvelModule.cmake)\n"
        "add_subdirectory(model)\nadd_subdirectory(other)\n")
    file(WRITE ${_src}/model/CMakeLists.txt "${model}\n")
    file(WRITE ${_src}/model/Model.cpp "${source}\n${_cpp}")
    file(WRITE ${_src}/other/CMakeLists.txt "${other}\n")
    file(WRITE ${_src}/other/Other.cpp "#include <QString>\nint probeOther() { return 3; }\n")
    file(WRITE ${_src}/other/Dialog.h "int probeDialog();\n")
endfunction()

# Configures the project of case `name` and, when `build` is set, builds it; notes in _failures (of the
# caller) whether it stopped with `expected` ("-": went through).
function(_probe_run name expected build)
    set(_src ${WORK_DIR}/${name}/src)
    set(_bin ${WORK_DIR}/${name}/bin)
    set(_failure)
    # -Werror: an unusable precompiled header is a warning.
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${_src} -B ${_bin} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
            -DQt6_DIR=${QT_DIR} -DCMAKE_CXX_FLAGS=-Werror
        RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
    set(_step "configured")
    if(_rc EQUAL 0 AND build)
        execute_process(COMMAND ${CMAKE_COMMAND} --build ${_bin}
            RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
        set(_step "built")
    endif()
    # CMake wraps its messages: compare the text with its line breaks and indents folded.
    string(REGEX REPLACE "[ \n]+" " " _said "${_out} ${_err}")
    if(expected STREQUAL "-")
        if(_rc EQUAL 0)
            message(STATUS "${name}: ${_step}, as it must")
        else()
            set(_failure "${name}: the clean project was not ${_step}:\n${_out}\n${_err}")
        endif()
    elseif(_rc EQUAL 0)
        set(_failure "${name}: ${_step}, but had to stop with \"${expected}\"")
    else()
        string(FIND "${_said}" "${expected}" _at)
        if(_at EQUAL -1)
            set(_failure "${name}: stopped, but not with \"${expected}\":\n${_out}\n${_err}")
        else()
            message(STATUS "${name}: stopped, as it must: ${expected}")
        endif()
    endif()
    if(_failure)
        set(_failures ${_failures} "${_failure}" PARENT_SCOPE)
    endif()
endfunction()

set(_failures)
foreach(_case ${_cases})
    _probe_fields("${_case}" _name _model _other _include _expected)
    _probe_project(${_name} "${_model}" "${_other}" "${_include}")
    if(_name STREQUAL "clean")
        file(WRITE ${WORK_DIR}/${_name}/src/model/Window.cpp "#include <QWidget>\nint probeWindow() { return 2; }\n")
    endif()
    _probe_run(${_name} "${_expected}" FALSE)
endforeach()

# Faults the configure step cannot see in the files and links as written: the compile or the generate
# step must stop each. Every project is built, the clean ones too: Qt Core, Network and Test (with moc,
# and a precompiled header) still compile in a widget-free target.
# name | model/CMakeLists.txt | model/Model.cpp | one more file, <path under model/>=<text> ("-": none) |
# expected failure ("-": builds). "@" stands for a semicolon.
set(_core "orvel_module(probe_core LIBS Qt6::Core)")
set(_built_cases
    "header_outside_every_target|${_core}|#include \"model/hidden/Hidden.h\"|hidden/Hidden.h=#include <QtWidgets/QWidget>|QtWidgets/QWidget: No such file or directory"
    "inl_file|${_core}|#include \"Model.inl\"|Model.inl=#include <QtWidgets/QWidget>|QtWidgets/QWidget: No such file or directory"
    "include_through_a_macro|${_core}|#define PROBE_HEADER <QtWidgets/QWidget>\n#include PROBE_HEADER|-|QtWidgets/QWidget: No such file or directory"
    "source_of_a_generator_expression|${_core}\ntarget_sources(probe_core PRIVATE $<1:\${CMAKE_CURRENT_SOURCE_DIR}/extra/Extra.cpp>)|#include <QString>|extra/Extra.cpp=#include <QtGui/QImage>|QtGui/QImage: No such file or directory"
    "gui_header_in_an_added_folder|${_core}\nget_target_property(_qt Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)\ntarget_include_directories(probe_core PRIVATE \${_qt})|#include <qwidget.h>|-|attempt to use poisoned"
    "gui_header_in_an_added_folder_with_precompiled_header|orvel_module(probe_core LIBS Qt6::Core PCH <QString>)\nget_target_property(_qt Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)\ntarget_include_directories(probe_core PRIVATE \${_qt})|#include <qwidget.h>|-|attempt to use poisoned"
    "gui_header_through_the_system_folder|${_core}|#include <qt6/QtGui/qimage.h>|-|QtGui/qtguiglobal.h: No such file or directory"
    "imported_target_linking_widgets|add_library(GTest::probe INTERFACE IMPORTED)\nset_target_properties(GTest::probe PROPERTIES INTERFACE_LINK_LIBRARIES Qt6::Widgets)\norvel_module(probe_core LIBS GTest::probe Qt6::Core)|#include <QString>|-|probe_core-is-widget-free-and-cannot-link-Qt6::"
    "imported_target_linking_widgets_only|add_library(OpenSSL::probe INTERFACE IMPORTED)\nset_target_properties(OpenSSL::probe PROPERTIES INTERFACE_LINK_LIBRARIES $<LINK_ONLY:Qt6::Widgets>)\norvel_module(probe_core LIBS OpenSSL::probe Qt6::Core)|#include <QString>|-|probe_core-is-widget-free-and-cannot-link-Qt6::"
    "core_made_otherwise|add_library(probe_core STATIC Model.cpp)\ntarget_link_libraries(probe_core PUBLIC Qt6::Widgets)|#include <QWidget>|-|probe_core is named as a widget-free core but lacks the property ORVEL_WIDGET_FREE"
    "core_made_otherwise_marked|add_library(probe_core STATIC Model.cpp)\ntarget_link_libraries(probe_core PUBLIC Qt6::Core)\norvel_widget_free(probe_core)|#include \"hidden/Hidden.h\"|hidden/Hidden.h=#include <QtWidgets/QWidget>|QtWidgets/QWidget: No such file or directory"
    "clean_with_precompiled_header|orvel_module(probe_core LIBS Qt6::Test Qt6::Network Qt6::Core PCH <QString>)|#include \"model/Worker.h\"\n#include <QTcpSocket>\n#include <QTest>|Worker.h=#include <QObject>\nclass Worker : public QObject {\n    Q_OBJECT\n}@|-"
    "clean_in_batches|orvel_module(probe_core LIBS Qt6::Network Qt6::Core)\nset_target_properties(probe_core PROPERTIES UNITY_BUILD ON)|#include \"model/Worker.h\"\n#include <QTcpSocket>|Worker.h=#include <QObject>\nclass Worker : public QObject {\n    Q_OBJECT\n}@|-")

foreach(_case ${_built_cases})
    _probe_fields("${_case}" _name _model _source _extra _expected)
    _probe_project(${_name} "${_model}" "orvel_module(other_core LIBS Qt6::Core)" "${_source}")
    if(NOT _extra STREQUAL "-")
        string(FIND "${_extra}" "=" _at)
        string(SUBSTRING "${_extra}" 0 ${_at} _path)
        math(EXPR _at "${_at} + 1")
        string(SUBSTRING "${_extra}" ${_at} -1 _text)
        string(REPLACE "@" ";" _text "${_text}")
        file(WRITE ${WORK_DIR}/${_name}/src/model/${_path} "${_text}\n")
    endif()
    _probe_run(${_name} "${_expected}" TRUE)
endforeach()

if(_failures)
    list(JOIN _failures "\n" _text)
    message(FATAL_ERROR "${_text}")
endif()
