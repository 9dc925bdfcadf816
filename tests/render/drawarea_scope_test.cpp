// A second window's draw area made current for a while: the one current before comes back, even when
// the second window closes inside the scope or cannot be assigned at all.
#include "render/drawarea_scope.h"

#include "render/binding.h"
#include "render/context_osmesa.h"
#include "render/drawarea.h"
#include "render_support.h"

using render_test::RenderTest;

namespace {

using DrawareaScopeTest = RenderTest;

TEST_F(DrawareaScopeTest, TheDrawAreaCurrentBeforeComesBack) {
    OsmesaSurface main(16, 16), tool(16, 16);
    ASSERT_EQ(wg3CreateWindowDrawing(main), 0);
    ASSERT_EQ(wg3CreateWindowDrawing(tool), 1); // the new one is left current
    ASSERT_EQ(wg3AssignDrawarea(&main), 1);
    g3SetGridSpace(1.0);

    {
        const G3DrawareaScope scope(&tool);
        EXPECT_TRUE(scope);
        EXPECT_EQ(g3GetCurrentDrawarea(), 1);
        EXPECT_EQ(wg3GetCurrentSurface(), &tool);
        g3SetGridSpace(5.0); // lands in the tool's draw area
    }
    EXPECT_EQ(g3GetCurrentDrawarea(), 0);
    EXPECT_EQ(wg3GetCurrentSurface(), &main);
    EXPECT_TRUE(wg3HasCurrentContext());
    EXPECT_DOUBLE_EQ(g3GetGridSpace(), 1.0);
    {
        const G3DrawareaScope scope(&tool);
        EXPECT_DOUBLE_EQ(g3GetGridSpace(), 5.0);
    }

    // Scopes nest: each gives back what it found.
    {
        const G3DrawareaScope outer(&tool);
        {
            const G3DrawareaScope inner(&main);
            EXPECT_EQ(wg3GetCurrentSurface(), &main);
        }
        EXPECT_EQ(wg3GetCurrentSurface(), &tool);
    }
    EXPECT_EQ(wg3GetCurrentSurface(), &main);
}

TEST_F(DrawareaScopeTest, AWindowClosedInsideOrNeverRegisteredLeavesTheMainOneCurrent) {
    OsmesaSurface main(16, 16), tool(16, 16), stranger(16, 16);
    ASSERT_EQ(wg3CreateWindowDrawing(main), 0);
    ASSERT_EQ(wg3CreateWindowDrawing(tool), 1);
    ASSERT_EQ(wg3AssignDrawarea(&main), 1);
    {
        const G3DrawareaScope scope(&tool);
        ASSERT_TRUE(scope);
        ASSERT_EQ(wg3RemoveDrawarea(&tool), 1); // the window closed while its view was current
    }
    EXPECT_EQ(wg3GetCurrentSurface(), &main);
    EXPECT_EQ(g3GetCurrentDrawarea(), 0);
    EXPECT_EQ(g3GetDrawareaCount(), 1);
    {
        const G3DrawareaScope scope(&stranger);
        EXPECT_FALSE(scope);
    }
    EXPECT_EQ(wg3GetCurrentSurface(), &main);
    EXPECT_TRUE(wg3HasCurrentContext());
    EXPECT_TRUE(state.ui.boxes.empty()); // no "not registered" box for a surface the scope refused
}

} // namespace
