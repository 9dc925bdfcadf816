/*
 * Window-free pieces of the main window: command ids mapped to view codes and display flags, menu
 * check marks read from the current draw area's flags, the save question and its outcome, the
 * status text, file dialog filters and start directories, the window placement from the
 * environment, and the splitting of a command line. None of them changes a MainState.
 */
#include "app/core/main_state.h"

#include "app/core/commands.h"
#include "env/config/environment.h"
#include "platform/paths.h"
#include "render/drawarea.h"
#include "scene/scene.h"

int viewModeForCommand(int id) {
    switch (id) {
    case cmd::Perspective: return G3_VIEW_PERSPECTIVE;
    case cmd::Plan: return G3_VIEW_PLAN;
    case cmd::South: return G3_VIEW_SOUTH;
    case cmd::East: return G3_VIEW_EAST;
    case cmd::North: return G3_VIEW_NORTH;
    case cmd::West: return G3_VIEW_WEST;
    default: return 0;
    }
}

ViewSwitch viewSwitchFor(int currentMode, int newMode) {
    // Only perspective chosen again in perspective beeps; plan chosen in plan still changes the
    // view.
    return currentMode == G3_VIEW_PERSPECTIVE && newMode == G3_VIEW_PERSPECTIVE ? ViewSwitch::Beep
                                                                                : ViewSwitch::Change;
}

std::optional<FlagChange> displayFlagsForCommand(int id) {
    switch (id) {
    // Each mode turns its own flag on and its rivals off, so after any of these commands at most
    // one of texture and wireframe is on, and at most one of the two ground options.
    case cmd::TextureMode: return FlagChange{{G3_FLAG_TEXTURE}, {G3_FLAG_WIREFRAME}};
    case cmd::ShadingMode: return FlagChange{{}, {G3_FLAG_TEXTURE, G3_FLAG_WIREFRAME}};
    case cmd::WireframeMode: return FlagChange{{G3_FLAG_WIREFRAME}, {G3_FLAG_TEXTURE}};
    case cmd::GroundOnly: return FlagChange{{G3_FLAG_GROUND_ONLY}, {G3_FLAG_GROUND_TEXTURE}};
    case cmd::GroundTexture: return FlagChange{{G3_FLAG_GROUND_TEXTURE}, {G3_FLAG_GROUND_ONLY}};
    case cmd::GroundOptionsOff: return FlagChange{{}, {G3_FLAG_GROUND_ONLY, G3_FLAG_GROUND_TEXTURE}};
    default: return std::nullopt;
    }
}

bool displayModeShown(int id) {
    // A negative draw area index means none, and no command is checked.
    if (g3GetCurrentDrawarea() < 0) return false;
    const bool texture = g3GetFlag(G3_FLAG_TEXTURE), wire = g3GetFlag(G3_FLAG_WIREFRAME);
    const bool groundOnly = g3GetFlag(G3_FLAG_GROUND_ONLY), groundTexture = g3GetFlag(G3_FLAG_GROUND_TEXTURE);
    switch (id) {
    // Wireframe wins over texture: with both flags on, only the wireframe mode is checked.
    case cmd::TextureMode: return texture && !wire;
    case cmd::ShadingMode: return !texture && !wire;
    case cmd::WireframeMode: return wire;
    case cmd::GroundOnly: return groundOnly;
    case cmd::GroundTexture: return groundTexture;
    case cmd::GroundOptionsOff: return !groundOnly && !groundTexture;
    default: return false;
    }
}

SaveOutcome saveOutcomeFor(MbAnswer answer) {
    switch (answer) {
    case MbAnswer::Yes: return SaveOutcome::SaveThenProceed;
    case MbAnswer::No: return SaveOutcome::Proceed;
    default: return SaveOutcome::Stay;
    }
}

MbAnswer askToSave(const MainState& state) {
    const std::string name =
        state.filePath.empty() ? std::string("新しいデータ") : platform::fileNamePart(state.filePath);
    return uiMessageBox(name + " は変更されています。保存しますか?", "保存", MbButtons::YesNoCancel,
                        MbIcon::Question);
}

std::string statusText(const MainState& state) {
    std::string text;
    if (state.fileKind == FILE_KIND_NONE) return "ファイルなし";
    text = state.filePath.empty() ? std::string("(新規)") : platform::fileNamePart(state.filePath);
    if (state.fileKind == FILE_KIND_SCENE) {
        const S3Scene* scene = s3GetScene(state.currentScene);
        text += "  シーン: ";
        text += scene ? scene->name : std::string("-");
    }
    return text;
}

void showWindowHelp(const std::string& file, const std::string& title) {
    const std::string dir = e3GetEnvText(EnvKey::FILE_PATH_HELP).value_or("");
    uiShowTextFile(platform::joinPath(dir, file), title);
}

std::string fileFilterFor(int fileKind) {
    // Collections made on other systems often name their files in capitals; this file system tells the
    // cases apart.
    return fileKind == FILE_KIND_SCENE ? "シーンファイル (*.scn *.SCN)" : "形状ファイル (*.geo *.GEO)";
}

std::string masterDirectory(int fileKind) {
    return e3GetEnvText(fileKind == FILE_KIND_SCENE ? EnvKey::FILE_PATH_MASTER_SCENE : EnvKey::FILE_PATH_MASTER_GEOMETRY)
        .value_or("");
}

WindowPlacement mainWindowPlacement() {
    const EnvSlot* slot = e3GetEnvParam(EnvKey::WINDOW);
    if (!slot || slot->ints[2] <= 0 || slot->ints[3] <= 0)
        return {70, 70, 450, 531, 450, 531 - 81};
    return {slot->ints[0], slot->ints[1], slot->ints[2], slot->ints[3] + 81, slot->ints[2], slot->ints[3]};
}

// Quotes toggle quoting and are dropped wherever they stand: a "b c" gives "a" and "b c", ab"c d"e
// gives the one word "abc de", and "" gives an empty word.
std::optional<std::vector<std::string>> splitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true; // "" is an empty word
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        word += c;
        inWord = true;
    }
    // A quote left open refuses the whole line rather than returning the words so far.
    if (quoted) return std::nullopt;
    if (inWord) words.push_back(word);
    return words;
}
