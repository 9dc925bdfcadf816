#pragma once
// What the program sets up around the Qt application: the environment before the first rendering
// context, the numeric locale after Qt has started, and a Japanese font.

class QApplication;
class QFont;

// Before QApplication and the first context: the GL driver's settings, the X platform for the toolkit
// (kept when the user has chosen one), and writes beyond the file size limit as failed writes.
void prepareProcessEnvironment();
// After QApplication exists: LC_NUMERIC back to "C", Qt's Japanese translations and the Japanese
// interface font. Returns the font family chosen ("" when none of the Japanese fonts is installed).
const char* setupApplication(QApplication& app);
// Qt's own texts (file dialogs, standard buttons) in Japanese, from Qt's translations directory;
// false when they are not installed (the dialogs then speak English).
bool installJapaneseTranslations(QApplication& app);
// The font of text shown as written (the environment editor, the text windows): fixed pitch, with
// the interface font's size. The Japanese interface font draws "_" below its line, where the next line
// covers it, so CLEAR_COLOR would read "CLEAR COLOR".
QFont plainTextFont();
