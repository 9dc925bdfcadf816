/*
 * Each function turns the main state, a selection entry, a view code or a point into text the
 * desktop window shows. The only kept data is the table toolbarLayout builds on its first call.
 */
#include "app/core/desktop_text.h"

#include "app/core/commands.h"
#include "platform/paths.h"
#include "render/drawarea.h"
#include "scene/scene.h"

#include <cstdio>

std::string windowTitle(const MainState& state) {
    if (state.fileKind == FILE_KIND_NONE) return kProgramTitle;
    // Only the file-name part of the path is shown, so two documents of the same name in different
    // directories get the same title.
    std::string title = state.filePath.empty() ? std::string("新しいデータ") : platform::fileNamePart(state.filePath);
    if (state.unsaved) title += " *";
    return title + " — " + kProgramTitle;
}

std::string plainLabel(const std::string& label) {
    std::string text = label;
    // "(&F)" at the end of a Japanese label is only the accelerator.
    if (const auto open = text.rfind("(&"); open != std::string::npos && open + 4 == text.size() && text.back() == ')')
        text.erase(open);
    // The accelerator check needs exactly four characters from "(&" to the end, so "(&F)" goes but
    // "(&Fx)" stays. Here a lone "&" is dropped and each "&&" keeps one.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += text[i];
    }
    // The trailing-dot strip turns "名前を付けて保存..." into "名前を付けて保存".
    while (!out.empty() && (out.back() == '.' || out.back() == ' '))
        out.pop_back();
    return out;
}

const std::vector<ToolbarEntry>& toolbarLayout() {
    static const std::vector<ToolbarEntry> layout = {
        {cmd::OpenScene, "シーンを開く"},    {cmd::OpenGeometry, "形状を開く"}, {cmd::Save, "保存"},
        {0, nullptr},
        {cmd::Perspective, "透視"},          {cmd::Plan, "平面"},               {cmd::South, "南"},
        {cmd::East, "東"},                   {cmd::North, "北"},                {cmd::West, "西"},
        {0, nullptr},
        {cmd::TextureMode, "テクスチャ"},    {cmd::ShadingMode, "シェーディング"}, {cmd::WireframeMode, "ワイヤー"},
        {0, nullptr},
        {cmd::SelectGroupMode, "グループ選択"}, {cmd::SelectFaceMode, "面選択"}, {cmd::SelectSameColourMode, "同色面選択"},
        {0, nullptr},
        {cmd::MoveRotateScale, "移動"},      {cmd::MaterialWindow, "マテリアル"},
    };
    return layout;
}

std::string selectionStatusText(const G3SelectionEntry* entry) {
    if (!entry || entry->path.empty() || entry->level < 0 || entry->level >= static_cast<int>(entry->path.size()))
        return "選択なし";
    std::string path;
    for (int i = 0; i <= entry->level; ++i) {
        const D3Group* g = entry->path[static_cast<std::size_t>(i)].group;
        // Names join from the root at index 0 down to the selected level, inclusive. Level 2 of
        // demo, buildings, B1 gives "demo/buildings/B1", and a missing group shows "?".
        path += (i ? "/" : "") + (g ? g->name : std::string("?"));
    }
    const D3Group* group = entry->path[static_cast<std::size_t>(entry->level)].group;
    std::string text = group ? group->name : std::string("?");
    // Modes 2 and 3 add a suffix; any other mode, group selection included, shows the bare name.
    if (entry->mode == 2) text += " の面";
    if (entry->mode == 3) text += " の同色面";
    return text + "  (" + path + ")";
}

std::string viewStatusText(int viewMode) {
    switch (viewMode) {
    case G3_VIEW_PERSPECTIVE: return "透視図";
    case G3_VIEW_PLAN: return "平面図";
    case G3_VIEW_SOUTH: return "南立面";
    case G3_VIEW_EAST: return "東立面";
    case G3_VIEW_NORTH: return "北立面";
    case G3_VIEW_WEST: return "西立面";
    default: return "";
    }
}

namespace {

std::string number(const char* format, double value) {
    char text[64];
    // The 64-byte buffer cuts off longer output rather than overflowing.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

std::string sceneStatusText(const MainState& state, std::optional<double> time) {
    std::string text;
    if (state.fileKind == FILE_KIND_SCENE) {
        const S3Scene* scene = s3GetScene(state.currentScene);
        text = "シーン " + (scene ? scene->name : std::string("-"));
    }
    // The two-space gap appears only after a scene name. %g prints time 10 as "10", not
    // "10.000000".
    if (state.fileKind != FILE_KIND_NONE && time) text += (text.empty() ? "" : "  ") + number("時間 %g", *time);
    return text;
}

std::string cursorStatusText(int viewMode, const D3Vector& world) {
    auto pair = [](const char* a, double u, const char* b, double v) {
        // Both coordinates use two decimals: plan view at x 35040, y 12030 gives "X 35040.00  Y
        // 12030.00".
        return std::string(a) + number(" %.2f", u) + "  " + b + number(" %.2f", v);
    };
    switch (viewMode) {
    case G3_VIEW_PLAN: return pair("X", world.x, "Y", world.y);
    case G3_VIEW_SOUTH:
    case G3_VIEW_NORTH: return pair("X", world.x, "Z", world.z);
    case G3_VIEW_EAST:
    case G3_VIEW_WEST: return pair("Y", world.y, "Z", world.z);
    default: return "";
    }
}
