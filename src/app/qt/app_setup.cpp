#include "app/qt/app_setup.h"

#include "platform/process.h"
#include "render/binding.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <cstdlib>

void prepareProcessEnvironment() {
    wg3PrepareEnvironment();
    platform::ignoreFileSizeLimitSignal();
    // The drawing is an X window embedded in the main window: the toolkit must speak X as well (on a
    // Wayland desktop through its X server), unless the user chose otherwise.
    setenv("QT_QPA_PLATFORM", "xcb", 0);
}

bool installJapaneseTranslations(QApplication& app) {
    // The program speaks Japanese whatever the user's locale: Qt's own dialogs and buttons too.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QApplication::installTranslator(translator);
}

const char* setupApplication(QApplication& app) {
    // Qt takes the user's locale; files are written and read with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    installJapaneseTranslations(app);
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

QFont plainTextFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const int size = QApplication::font().pointSize();
    if (size > 0) font.setPointSize(size);
    return font;
}
