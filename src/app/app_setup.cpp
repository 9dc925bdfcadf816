#include "app/app_setup.h"

#include "render/binding.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include <clocale>

void prepareProcessEnvironment() { wg3PrepareEnvironment(); }

const char* setupApplication(QApplication& app) {
    // Qt takes the user's locale; files are written and read with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    const QStringList families = QFontDatabase::families();
    for (const char* family : {"IPAGothic", "IPAPGothic"}) {
        if (!families.contains(QString::fromLatin1(family))) continue;
        QFont font(QString::fromLatin1(family));
        font.setPointSize(app.font().pointSize() > 0 ? app.font().pointSize() : 10);
        QApplication::setFont(font);
        return family;
    }
    return "";
}
