/*
 * Builds the main and object menu layouts as flat node lists, in which a Submenu node opens a
 * level and an End node closes it. Each layout is kept in a function-local static, built on first
 * use and shared after that. The small helpers make the table read like the menus themselves.
 * mainMenuCommands and commandLabel walk the main layout only, so an entry found only in the
 * object menu has no label there.
 */
#include "app/core/commands.h"

namespace {

// Items carry an identifier and a label; separators and End nodes carry neither.
MenuNode item(int id, const char* label) { return {MenuNodeKind::Item, id, label}; }
// A submenu's id stays 0 unless something greys the whole submenu, as cmd::ShapeMenu does for the
// shape menu.
MenuNode sub(const char* label, int id = 0) { return {MenuNodeKind::Submenu, id, label}; }
MenuNode end() { return {MenuNodeKind::End, 0, {}}; }
MenuNode sep() { return {MenuNodeKind::Separator, 0, {}}; }

std::vector<MenuNode> buildLayout() {
    // Each sub() needs a matching end() in order. CommandRegistry builds menu paths with a stack
    // that pushes at Submenu and pops at End, so a missing end() files later entries under the
    // wrong path. Numbers 32776 and 32802 equal cmd::PathWindow and cmd::LightSettings, so either
    // form names the same command. The Shutter item sits at the top level as a command of the bar
    // itself.
    return {
        sub("ﾌｧｲﾙ(&F)"),
        sub("新規作成"), item(cmd::NewScene, "シーンファイル"), item(cmd::NewGeometry, "形状ファイル"), end(),
        item(cmd::ExampleSearch, "事例検索..."),
        sub("開く"), item(cmd::OpenScene, "シーンファイル (*.scn)..."), item(cmd::OpenGeometry, "形状ファイル (*.geo)..."), end(),
        item(cmd::ReadGeometry, "読み込み..."),
        sep(),
        item(cmd::SaveJpeg, "JPEG形式で出力"),
        item(cmd::Save, "上書き保存..."),
        item(cmd::SaveAs, "名前を付けて保存..."),
        sep(),
        item(cmd::Settings, "作業環境設定"),
        item(cmd::Report, "報告書執筆"),
        item(cmd::TidyFiles, "ファイル整理"),
        sep(),
        item(cmd::Scanner, "スキャナー入力..."),
        item(cmd::ColourPrint, "カラー印刷..."),
        sep(),
        item(cmd::Exit, "アプリケーションの終了(&X)"),
        end(),

        sub("編集(&E)"),
        item(cmd::Undo, "元に戻す(&U)"), item(cmd::Redo, "やり直し(&R)"),
        sep(),
        item(cmd::NextCandidate, "次候補"), item(cmd::ParentGroup, "親グループ"), item(cmd::ChildGroup, "子グループ"), item(cmd::SelectionInfo, "情報を見る"),
        item(cmd::ClearSelection, "選択取消"),
        sep(),
        item(cmd::SelectGroupMode, "グループ"), item(cmd::SelectFaceMode, "面"), item(cmd::SelectSameColourMode, "同色面"),
        sep(),
        item(cmd::MoveRotateScale, "移動/回転/スケール..."), item(cmd::Layout, "配置/コピー..."), item(cmd::Delete, "削除..."),
        sep(),
        item(32781, "視点座標..."), item(32775, "視点設定..."), item(32774, "可視範囲解析..."),
        item(32776, "移動経路設定...."),
        sep(),
        item(cmd::MaterialWindow, "マテリアル/テクスチャ..."), item(32802, "光源設定..."),
        sep(),
        sub("背景"), item(cmd::BackgroundSet, "設定..."), item(cmd::BackgroundDelete, "削除"), end(),
        sub("前景"),
        sub("読み込み"), item(cmd::ForegroundSgi, "SGI形式..."), item(cmd::ForegroundBmp, "BMP形式..."), item(cmd::ForegroundJpeg, "JPEG形式..."),
        item(cmd::ForegroundTiff, "TIFF形式..."), end(),
        item(cmd::ForegroundFromBackground, "背景から作成"), item(cmd::ForegroundAlphaEdit, "アルファ編集"),
        sub("保存"), item(cmd::ForegroundSaveSgi, "SGI形式..."), item(cmd::ForegroundSaveBmp, "BMP形式..."), item(cmd::ForegroundSaveTiff, "TIFF形式..."), end(),
        item(cmd::ForegroundDelete, "削除"),
        end(),
        sub("シーン"), item(cmd::NewSceneInFile, "新規作成"), item(cmd::DeleteScene, "削除"), end(),
        item(32835, "画像視点抽出"),
        end(),

        sub("表示(&V)"),
        item(cmd::WholeView, "全体視界"), item(cmd::InitialView, "初期表示"),
        sep(),
        item(cmd::Perspective, "透視図"), item(cmd::Plan, "平面図"), item(cmd::South, "南立面"), item(cmd::East, "東立面"),
        item(cmd::North, "北立面"), item(cmd::West, "西立面"),
        sep(),
        item(cmd::TimeWindow, "経年変化..."),
        sep(),
        item(cmd::TextureMode, "テクスチャ表示"), item(cmd::ShadingMode, "シェーディング表示"), item(cmd::WireframeMode, "ワイヤーフレーム表示"),
        sep(),
        item(cmd::GroundOnly, "地面のみ表示"), item(cmd::GroundTexture, "地面ﾃｸｽﾁｬ表示"), item(cmd::GroundOptionsOff, "オプション解除"),
        sep(),
        item(cmd::Grid, "グリッド..."), item(cmd::AntiAlias, "アンチエリアシング..."), item(cmd::SceneChoice, "シーン選択..."),
        end(),

        sub("形状生成", cmd::ShapeMenu),
        sub("基本形状"), item(32780, "直方体..."), item(32813, "球..."), item(32818, "円柱..."),
        item(32782, "円錐/円錐台..."), item(32783, "角柱..."), item(32805, "角錐/角錐台..."),
        item(32784, "スイープ (1面)..."), item(32785, "スイープ (2面)..."), item(32819, "平面..."),
        item(32788, "線..."), end(),
        sub("部品"), item(32789, "鋼材断面..."), item(32790, "橋梁..."), item(32791, "草地..."),
        item(32792, "水面..."), item(32793, "ブロック..."), item(32794, "道路..."), item(32796, "河川..."),
        item(32795, "法面..."), end(),
        item(32834, "道路法面生成"),
        item(32841, "オプション"),
        end(),

        item(cmd::Shutter, "ｼｬｯﾀｰ"),

        sub("ヘルプ(&H)"),
        item(cmd::Help, "ヘルプ(&H)"),
        item(cmd::About, "バージョン情報(&A)..."),
        end(),
    };
}

// The object layout has no enclosing top-level submenu; its one submenu groups the extra info
// entries. Entries it shares with the main layout, such as NextCandidate, MoveRotateScale and
// MaterialWindow, reuse the same identifiers, so one registered handler serves both menus.
// CommandRegistry adds the object-only entries without a menu path.
std::vector<MenuNode> buildObjectLayout() {
    return {
        item(cmd::NextCandidate, "次候補"), item(cmd::ParentGroup, "親グループ"), item(cmd::ChildGroup, "子グループ"), item(cmd::ClearSelection, "選択取消"),
        sep(),
        item(cmd::SolidInfo, "立体情報"), item(cmd::FaceInfo, "面情報"),
        sub("その他の情報"), item(32951, "機械的情報"), item(32952, "化学的情報"), item(32953, "データベース情報"),
        item(32954, "家屋情報"), item(32955, "リンク行列情報"), end(),
        sep(),
        item(cmd::MoveRotateScale, "移動/回転/スケール..."), item(cmd::Delete, "削除..."), item(cmd::SaveGroup, "このグループを保存"),
        sep(),
        item(cmd::AimAtObject, "これを注視"), item(cmd::ViewFromObject, "ここから見る"), item(cmd::LookBackFromObject, "ここから見返す"),
        sep(),
        item(32923, "これを刃物として選択"), item(32924, "選択された刃物でこれを切る"),
        item(32949, "刃物で抜き取る"), item(32948, "刃物でへこませる"), item(32950, "刃物で切り離す"),
        sep(),
        item(cmd::MaterialWindow, "マテリアル/テクスチャ..."),
        item(32946, "グラフィカル マテリアル編集"), item(32931, "グラフィカル テクスチャ編集"),
        item(32932, "グラフィカル カラー編集"),
    };
}

} // namespace

const std::vector<MenuNode>& objectMenuLayout() {
    // A function-local static is initialised once, with thread-safe initialisation, and the
    // returned reference stays valid for the rest of the run.
    static const std::vector<MenuNode> layout = buildObjectLayout();
    return layout;
}

const std::vector<MenuNode>& mainMenuLayout() {
    static const std::vector<MenuNode> layout = buildLayout();
    return layout;
}

std::vector<int> mainMenuCommands() {
    // Only Item nodes are collected; submenu identifiers such as cmd::ShapeMenu are skipped.
    std::vector<int> ids;
    for (const MenuNode& n : mainMenuLayout())
        if (n.kind == MenuNodeKind::Item) ids.push_back(n.id);
    return ids;
}

std::string commandLabel(int id) {
    // A linear scan returns the first matching item's label with its ampersand marker kept, so
    // cmd::Exit gives "アプリケーションの終了(&X)". An identifier found only in the object layout, such as
    // cmd::SolidInfo, gives the empty string.
    for (const MenuNode& n : mainMenuLayout())
        if (n.kind == MenuNodeKind::Item && n.id == id) return n.label;
    return {};
}
