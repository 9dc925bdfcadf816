#pragma once
// "作業環境設定": the environment file in a text window. Saving checks the text as the reader would
// take it and replaces the file atomically; the program reads its environment once, so the new
// settings apply from the next start.

#include <QDialog>

#include <string>

class QPlainTextEdit;

class CSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit CSettingsDialog(QWidget* parent = nullptr);

    // Shows the file the environment was read from; false (with a box) when there is none.
    bool showFile();
    // Writes the text to `path` after asking about lines the reader would not take. False when the
    // user declines or the file cannot be written.
    bool saveTo(const std::string& path);
    QPlainTextEdit* editor() const { return editor_; }
    const std::string& path() const { return path_; }

private:
    QPlainTextEdit* editor_ = nullptr;
    std::string path_;
};
