/*
 * Describes the menus as flat node lists. A Submenu node opens a level, End closes the innermost
 * open level, Item carries a command id and label, and Separator draws a line. Nesting exists only
 * through this Submenu/End pairing, so a consumer must walk the list and track depth. Each layout
 * is built once into a function-local static and handed out by reference. mainMenuCommands and
 * commandLabel scan only the main layout.
 */
#include "app/commands.h"

namespace {

MenuNode item(int id, const char* label) { return {MenuNodeKind::Item, id, label}; }
// Submenus carry id 0, and End and Separator carry no label; only Item nodes have a command id.
MenuNode sub(const char* label) { return {MenuNodeKind::Submenu, 0, label}; }
MenuNode end() { return {MenuNodeKind::End, 0, {}}; }
MenuNode sep() { return {MenuNodeKind::Separator, 0, {}}; }

// Each sub is closed by its own end: "開く" holds two items, then closes. Submenus nest, as with
// "読み込み" inside "前景". Item 65535 sits between top-level submenus, so it lies on the bar itself,
// not inside a menu.
std::vector<MenuNode> buildLayout() {
    return {
        sub("ﾌｧｲﾙ(&F)"),
        sub("新規作成"), item(32779, "シーンファイル"), item(32797, "形状ファイル"), end(),
        item(32798, "事例検索..."),
        sub("開く"), item(32771, "シーンファイル (*.scn)..."), item(32799, "形状ファイル (*.geo)..."), end(),
        item(32836, "読み込み..."),
        sep(),
        item(32894, "JPEG形式で出力"),
        item(32787, "上書き保存..."),
        item(32786, "名前を付けて保存..."),
        sep(),
        item(32856, "作業環境設定"),
        item(32853, "報告書執筆"),
        item(32882, "ファイル整理"),
        sep(),
        item(32800, "スキャナー入力..."),
        item(32803, "カラー印刷..."),
        sep(),
        item(57665, "アプリケーションの終了(&X)"),
        end(),

        sub("編集(&E)"),
        item(32820, "次候補"), item(32821, "親グループ"), item(32823, "子グループ"), item(32837, "情報を見る"),
        item(32829, "選択取消"),
        sep(),
        item(32827, "グループ"), item(32828, "面"), item(32801, "同色面"),
        sep(),
        item(32811, "移動/回転/スケール..."), item(32815, "配置/コピー..."), item(32816, "削除..."),
        sep(),
        item(32781, "視点座標..."), item(32775, "視点設定..."), item(32774, "可視範囲解析..."),
        item(32776, "移動経路設定...."),
        sep(),
        item(32812, "マテリアル/テクスチャ..."), item(32802, "光源設定..."),
        sep(),
        sub("背景"), item(32824, "設定..."), item(32825, "削除"), end(),
        sub("前景"),
        sub("読み込み"), item(32826, "SGI形式..."), item(32847, "BMP形式..."), item(32883, "JPEG形式..."),
        item(32848, "TIFF形式..."), end(),
        item(32845, "背景から作成"), item(32849, "アルファ編集"),
        sub("保存"), item(32850, "SGI形式..."), item(32851, "BMP形式..."), item(32852, "TIFF形式..."), end(),
        item(32830, "削除"),
        end(),
        sub("シーン"), item(32831, "新規作成"), item(32832, "削除"), end(),
        item(32835, "画像視点抽出"),
        end(),

        sub("表示(&V)"),
        item(32822, "全体視界"), item(32838, "初期表示"),
        sep(),
        item(32807, "透視図"), item(32817, "平面図"), item(32814, "南立面"), item(32777, "東立面"),
        item(32842, "北立面"), item(32843, "西立面"),
        sep(),
        item(32778, "経年変化..."),
        sep(),
        item(32808, "テクスチャ表示"), item(32840, "シェーディング表示"), item(32809, "ワイヤーフレーム表示"),
        sep(),
        item(32865, "地面のみ表示"), item(32866, "地面ﾃｸｽﾁｬ表示"), item(32864, "オプション解除"),
        sep(),
        item(32810, "グリッド..."), item(32833, "アンチエリアシング..."), item(32839, "シーン選択..."),
        end(),

        sub("形状生成"),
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

        item(65535, "ｼｬｯﾀｰ"),

        sub("ヘルプ(&H)"),
        item(57670, "ヘルプ(&H)"),
        item(57664, "バージョン情報(&A)..."),
        end(),
    };
}

// The object menu is a single flat level whose one submenu is closed by its own end. It reuses
// main-menu ids, such as 32820 and 32811, so the same command is sent from either menu.
std::vector<MenuNode> buildObjectLayout() {
    return {
        item(32820, "次候補"), item(32821, "親グループ"), item(32823, "子グループ"), item(32829, "選択取消"),
        sep(),
        item(32920, "立体情報"), item(32921, "面情報"),
        sub("その他の情報"), item(32951, "機械的情報"), item(32952, "化学的情報"), item(32953, "データベース情報"),
        item(32954, "家屋情報"), item(32955, "リンク行列情報"), end(),
        sep(),
        item(32811, "移動/回転/スケール..."), item(32816, "削除..."), item(32786, "このグループを保存"),
        sep(),
        item(32926, "これを注視"), item(32927, "ここから見る"), item(32947, "ここから見返す"),
        sep(),
        item(32923, "これを刃物として選択"), item(32924, "選択された刃物でこれを切る"),
        item(32949, "刃物で抜き取る"), item(32948, "刃物でへこませる"), item(32950, "刃物で切り離す"),
        sep(),
        item(32812, "マテリアル/テクスチャ..."),
        item(32946, "グラフィカル マテリアル編集"), item(32931, "グラフィカル テクスチャ編集"),
        item(32932, "グラフィカル カラー編集"),
    };
}

} // namespace

// Built on first call, with thread-safe initialisation of the local static; the reference stays
// valid for the rest of the program.
const std::vector<MenuNode>& objectMenuLayout() {
    static const std::vector<MenuNode> layout = buildObjectLayout();
    return layout;
}

const std::vector<MenuNode>& mainMenuLayout() {
    static const std::vector<MenuNode> layout = buildLayout();
    return layout;
}

// Ids follow the layout order. Nothing is removed, so an id listed twice would appear twice.
std::vector<int> mainMenuCommands() {
    std::vector<int> ids;
    for (const MenuNode& n : mainMenuLayout())
        if (n.kind == MenuNodeKind::Item) ids.push_back(n.id);
    return ids;
}

// Returns the first matching item's label, or an empty string for an unknown id. Searching only
// the main layout means 32786 yields its main-menu label, never the object menu's "このグループを保存". Id
// 0 always gives an empty string, because Submenu nodes are skipped by the kind check.
std::string commandLabel(int id) {
    for (const MenuNode& n : mainMenuLayout())
        if (n.kind == MenuNodeKind::Item && n.id == id) return n.label;
    return {};
}
