// ClinovaEngine is widget-free: it links QtCore, QtSql and QtXml only. This folder comes first
// on the engine's include path, so any QtPrintSupport header included there (directly or through another
// header) stops the build here. Such code belongs in the widget part of its folder (Clinova).
#error "a QtPrintSupport header is included in ClinovaEngine, which links QtCore, QtSql and QtXml only"
