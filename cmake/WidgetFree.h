// Forced into every file a widget-free target compiles (cmake/OrvelModule.cmake): any Qt Gui or Widgets
// header, whichever folder the compiler found it in, names one of these and so stops the compile.
// Every Gui header includes qtguiglobal.h (the Widgets ones through qtwidgetsglobal.h), and the classes
// of both modules are declared with their export macros.
#pragma GCC poison QTGUIGLOBAL_H QTWIDGETSGLOBAL_H Q_GUI_EXPORT Q_WIDGETS_EXPORT
