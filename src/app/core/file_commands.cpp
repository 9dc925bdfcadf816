// The file menu's commands: new, open, read-into, save, save as, the scanner program, exit; and the
// help menu's.
#include "app/core/app_core.h"
#include "modules.h"

#include "env/config/environment.h"
#include "platform/lifecycle.h"
#include "platform/process.h"
#include "platform/ui.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

void newDocument(AppCore& core, int kind) {
    if (!core.settleUnsavedWork()) return;
    core.document().createNew(kind);
}

void openDocument(AppCore& core, int kind) {
    if (!core.settleUnsavedWork()) return;
    FileRequest request;
    request.title = "開く";
    request.start = masterDirectory(kind);
    request.filter = fileFilterFor(kind);
    const std::string file = core.askFileName(request);
    if (!file.empty()) core.document().open(file);
}

void readInto(AppCore& core) {
    FileRequest request;
    request.title = "読み込み";
    request.start = masterDirectory(FILE_KIND_GEOMETRY);
    request.filter = fileFilterFor(FILE_KIND_GEOMETRY);
    const std::string file = core.askFileName(request);
    if (!file.empty() && core.document().readInto(file)) core.redraw();
}

// Programs the scanner command started; collected when they have ended, so that none is left a
// zombie.
std::vector<platform::Process>& scannerPrograms() {
    static std::vector<platform::Process> children;
    return children;
}

// Programs that have ended are collected, so that none is left a zombie. Running ones are the user's
// (a scanner program may still be reading): they are never stopped from here.
void collectScannerPrograms() {
    std::erase_if(scannerPrograms(), [](platform::Process& p) {
        const platform::Process::State st = p.poll();
        return st == platform::Process::State::Exited || st == platform::Process::State::Signalled;
    });
}

void startScanner() {
    collectScannerPrograms();
    const std::string line = e3GetEnvText(EnvKey::SCANNER).value_or("");
    const std::optional<std::vector<std::string>> argv = splitCommandLine(line);
    if (!argv || argv->empty()) {
        uiMessageBox(argv ? "スキャナー入力のコマンドが設定されていません (作業環境設定の SCANNER)。"
                          : "スキャナー入力のコマンドの引用符が閉じていません: " + line,
                     "スキャナー入力", MbButtons::Ok, MbIcon::Exclamation);
        return;
    }
    std::string error;
    platform::Process process = platform::startProcess({.argv = *argv}, &error);
    if (!process.valid()) {
        uiMessageBox("スキャナー入力のコマンドを起動できません: " + (*argv)[0] + "\n" + error, "スキャナー入力",
                     MbButtons::Ok, MbIcon::Exclamation);
        return;
    }
    scannerPrograms().push_back(std::move(process));
}

} // namespace

void installFileCommands(AppCore& core) {
    lifecycle::registerModule({"app.file", {}, {}, collectScannerPrograms});
    CommandRegistry& c = core.commands();
    Document& doc = core.document();
    // While a placement is edited nothing may replace the groups the move window holds, and nothing
    // may save a change that Cancel would take back.
    auto idle = [&core] { return !core.editing(); };
    auto idleAndOpen = [&core, &doc] { return !core.editing() && doc.isOpen(); };
    c.add(cmd::NewScene, [&core] { newDocument(core, FILE_KIND_SCENE); }, idle);
    c.add(cmd::NewGeometry, [&core] { newDocument(core, FILE_KIND_GEOMETRY); }, idle);
    c.add(cmd::OpenScene, [&core] { openDocument(core, FILE_KIND_SCENE); }, idle);
    c.add(cmd::OpenGeometry, [&core] { openDocument(core, FILE_KIND_GEOMETRY); }, idle);
    c.add(cmd::ReadGeometry, [&core] { readInto(core); },
          [&core, &doc] { return !core.editing() && doc.kind() == FILE_KIND_GEOMETRY; });
    c.add(cmd::Save, [&core] { core.save(); }, idleAndOpen);
    c.add(cmd::SaveAs, [&core] { core.saveAs(); }, idleAndOpen);
    c.add(cmd::Scanner, startScanner);
    c.add(cmd::Exit, [&core] {
        if (core.shell().close) core.shell().close();
    });
    c.add(cmd::Help, [] { showWindowHelp("mainfrm.txt", "ヘルプ"); }).help = "mainfrm.txt";
    // The help texts of the tool windows, known before (and without) their windows: F1 in a window
    // opens the one of the command that opened it, and vistra-tool lists them.
    for (const auto& [id, file] : {std::pair{cmd::MoveRotateScale, "Editmove.txt"}, std::pair{cmd::MaterialWindow, "Material.txt"},
                                   std::pair{cmd::TimeWindow, "Time.txt"}, std::pair{cmd::Grid, "Grid.txt"},
                                   std::pair{32776, "Keiro.txt"}, std::pair{32802, "Gydlg.txt"},
                                   std::pair{32794, "Roadwnd.txt"}, std::pair{32796, "Roadwnd.txt"},
                                   std::pair{32819, "Planewnd.txt"}})
        if (Command* command = c.find(id)) command->help = file;
    c.add(cmd::About, [] {
        uiMessageBox("Vistra 2.07(NV)\n3次元景観作成プログラム", "バージョン情報", MbButtons::Ok, MbIcon::Information);
    });
}
