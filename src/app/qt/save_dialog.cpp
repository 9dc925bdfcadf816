/*
 * Shows Qt's save dialog and appends "." and `suffix` to a chosen name with no extension, so
 * "plan" becomes "plan.geo"; a cancel returns empty.
 */
#include "app/qt/save_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

QString askSaveFileName(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                        const char* suffix) {
    QString file = QFileDialog::getSaveFileName(parent, title, start, filter);
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty()) file += QString(".") + QString::fromLatin1(suffix);
    return file;
}
