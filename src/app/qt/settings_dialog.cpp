/*
 * Loads the environment file into an editable plain-text window and writes the edited text back.
 * showFile reads the path from the environment and fills the editor; the Save button calls saveTo
 * with that same path and closes only on success. saveTo first lists the lines the checker rejects
 * and asks whether to go on, then writes atomically and reports the result in a box.
 */
#include "app/qt/settings_dialog.h"

#include "app/qt/app_setup.h"

#include "env/config/environment.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/ui.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CSettingsDialog::CSettingsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("settingsDialog");
    setWindowTitle(QString::fromUtf8("作業環境設定"));
    resize(640, 480);
    auto* top = new QVBoxLayout(this);
    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName("settingsText");
    // Lines are not wrapped, so each line on screen is one line of the file.
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_->setFont(plainTextFont());
    top->addWidget(editor_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* save = new QPushButton(QString::fromUtf8("保存"), this);
    save->setObjectName("saveButton");
    auto* close = new QPushButton(QString::fromUtf8("閉じる"), this);
    buttons->addWidget(save);
    buttons->addWidget(close);
    top->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, [this] {
        // The window stays open when saving is declined or fails, so the edits are not lost.
        if (saveTo(path_)) hide();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

bool CSettingsDialog::showFile() {
    // The path is asked for again on each opening, and path_ keeps it for the Save button.
    path_ = e3GetEnvFilePath();
    // An empty path is not read at all and takes the same failure box as a file that cannot be
    // read.
    const std::optional<std::string> bytes = path_.empty() ? std::nullopt : platform::readFile(path_);
    if (!bytes) {
        uiMessageBox("環境設定ファイルを読めません: " + (path_.empty() ? std::string("(なし)") : path_), "作業環境設定",
                     MbButtons::Ok, MbIcon::Exclamation);
        return false;
    }
    // The file's bytes go through textToUtf8 before Qt takes them as UTF-8.
    editor_->setPlainText(QString::fromStdString(platform::textToUtf8(*bytes)));
    setWindowTitle(QString::fromUtf8("作業環境設定 - ") + QString::fromStdString(path_));
    show();
    raise();
    return true;
}

bool CSettingsDialog::saveTo(const std::string& path) {
    std::string text = editor_->toPlainText().toStdString();
    // A final newline is added when missing; an empty text stays empty.
    if (!text.empty() && text.back() != '\n') text += '\n';
    // The check runs on exactly the text that will be written, final newline included.
    const std::vector<std::string> problems = e3CheckEnvText(text);
    if (!problems.empty()) {
        std::string list;
        // At most ten problems are listed; with twelve, ten lines are shown followed by "...".
        for (std::size_t i = 0; i < problems.size() && i < 10; ++i)
            list += "\n  " + problems[i];
        if (problems.size() > 10) list += "\n  ...";
        if (uiMessageBox("次の行は読み込まれません:" + list + "\nこのまま保存しますか?", "作業環境設定",
                         MbButtons::OkCancel, MbIcon::Exclamation) != MbAnswer::Ok)
            return false;
    }
    std::string error;
    // The old file stays whole until the new one is complete.
    if (path.empty() || !platform::writeFileAtomic(path, text, &error)) {
        uiMessageBox("環境設定ファイルを保存できません: " + path + "\n" + error, "作業環境設定", MbButtons::Ok,
                     MbIcon::Stop);
        return false;
    }
    // Success is reported even though nothing changes until the next start.
    uiMessageBox("保存しました。新しい設定は次回の起動から有効になります。", "作業環境設定", MbButtons::Ok,
                 MbIcon::Information);
    return true;
}
