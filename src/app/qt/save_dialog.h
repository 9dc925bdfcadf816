#pragma once
// The save-file dialog of the program's commands: a name typed without an extension gets the one of
// the kind being saved, because the kind of a file is told by its extension when it is opened again.

#include <QString>

class QWidget;

// Empty when the user cancels. `suffix` without its dot, e.g. "geo".
QString askSaveFileName(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                        const char* suffix);
