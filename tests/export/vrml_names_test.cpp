/*
 * Checks vrmlValidName, which turns group names into VRML node names, and VrmlNames, which gives
 * each group one node name and adds a suffix on a clash.
 */
#include "vrml_names.h"

#include "export_checks.h"
#include "geometry/model.h"

#include <gtest/gtest.h>

TEST(VrmlNames, InvalidCharactersBecomeUnderscoresAndLeadingDigitsArePrefixed) {
    struct Case {
        const char* group;
        const char* name;
    } cases[] = {
        {"TREE", "TREE"},
        {"tree.geo", "tree_geo"},
        {"my tree", "my_tree"},
        {"1st", "_1st"},
        {"-x", "_-x"},
        {"a-b_c9", "a-b_c9"},
        {"\"q\"#{x}[y],z\\w'", "_q___x__y__z_w_"},
        {"", "_"},
        {"USE", "USE_"},
        {"TRUE", "TRUE_"},
        {"樹木", "樹木"},           // well-formed UTF-8 stays
        {"\x82\xa0tree", "__tree"}, // Shift-JIS bytes do not
        {"scope.K\x7f", "scope_K_"},
    };
    // Each result must also pass the independent name check in export_checks.
    for (const Case& c : cases) {
        EXPECT_EQ(vrmlValidName(c.group), c.name) << c.group;
        EXPECT_TRUE(export_checks::isValidVrmlName(vrmlValidName(c.group))) << c.group;
    }
}

TEST(VrmlNames, EachGroupKeepsOneNameAndNamesNeverRepeat) {
    VrmlNames names;
    const D3Group a, b, c, d;
    EXPECT_EQ(names.nameFor(&a, "T.geo"), "T_geo");
    EXPECT_EQ(names.nameFor(&b, "T_geo"), "T_geo_2");
    EXPECT_EQ(names.nameFor(&c, "T.geo"), "T_geo_3");
    // b already took T_geo_2, so d's requested T_geo_2 gets its own suffix: T_geo_2_2.
    EXPECT_EQ(names.nameFor(&d, "T_geo_2"), "T_geo_2_2");
    // A group asked again keeps its first name, whatever text is passed.
    EXPECT_EQ(names.nameFor(&a, "ignored"), "T_geo");
    EXPECT_EQ(names.nameFor(&b, "T_geo"), "T_geo_2");
}
