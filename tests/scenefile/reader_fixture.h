/*
 * StatementTest prepares a temporary directory with odb/geometry, odb/scene, jireidb/geometry and
 * temp, and points the environment file at it. It then registers and resets the geometry, data
 * store and reader modules and installs an error hook. run interprets text in one shared context,
 * so names from earlier calls stay defined for the rest of the test. The static helpers read back
 * link children, string lists and face counts.
 */
#pragma once
// A clean reader, geometry model and environment for statement tests; errors are recorded.

#include "env/store/datastore.h"
#include "env/store/module.h"
#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "geometry/module.h"
#include "platform/lifecycle.h"
#include "scenefile/file_reference.h"
#include "scenefile/geometry_file.h"
#include "scenefile/module.h"
#include "scenefile/reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

// One call of the error hook: its code, message text, detail, and a location such as
// "<path#line>".
struct ReportedError {
    int code;
    std::string text, detail, location;
};

struct StatementTest : ::testing::Test {
    testing_support::CleanState state;
    testing_support::TempDir dir;
    I3Context ctx;
    std::vector<ReportedError> errors;
    // Every hook call returns this value. A test sets it to 0 so that errors stop the reading.
    int hookResult = 1;

    void SetUp() override {
        dir.mkdir("temp");
        dir.mkdir("odb/geometry");
        dir.mkdir("odb/scene");
        dir.mkdir("jireidb/geometry");
        // HOME_PATH is set to the temporary directory and TEMP_PATH to a relative temp, so odb and
        // jireidb paths resolve inside dir.
        state.setOrvenEnv(dir.write("odbms.set", "HOME_PATH=" + dir.path() + "\nTEMP_PATH=temp\n"));
        state.chdir(dir.path());
        // The reader, the data store and the geometry model start clean, as do the modules that
        // CleanState resets (the configuration).
        d3RegisterModule();
        dbRegisterModule();
        i3RegisterModule();
        // The reset runs after registration so that all three modules start clean; TearDown resets
        // them again so that no state passes to the next test.
        lifecycle::resetAllModules();
        i3SetErrorHook([this](int code, const std::string& t, const std::string& d, const std::string& l) {
            // Only codes above zero are recorded, but every call still returns hookResult.
            if (code > 0) errors.push_back({code, t, d, l});
            return hookResult;
        });
    }
    void TearDown() override { lifecycle::resetAllModules(); }

    int run(const std::string& text, const std::string& scope = "") { return i3Interpret(ctx, text, scope); }
    std::vector<int> codes() const {
        std::vector<int> c;
        for (const ReportedError& e : errors) c.push_back(e.code);
        return c;
    }
    std::string geometryFile(const std::string& name, const std::string& content) {
        return dir.write("odb/geometry/" + name, content);
    }
    // Collects the child name of each link, in link order.
    static std::vector<std::string> childNames(const D3Group* g) {
        std::vector<std::string> names;
        for (const auto& l : g->children) names.push_back(l->child->name);
        return names;
    }
    static std::vector<std::string> strings(const D3Group* g) {
        const D3StringList* s = d3GetGroupStrings(g);
        return s ? s->strings : std::vector<std::string>{};
    }
    static int faceCount(const D3Group* g) { return g->faces.size(); }
};

// A unit square in z = 0 as statements: vertices P1..P4, face F.
inline const char* kSquare = "V1=COORD(0,0,0);V2=COORD(1,0,0);V3=COORD(1,1,0);V4=COORD(0,1,0);"
                             "P1=VERTEX(V1);P2=VERTEX(V2);P3=VERTEX(V3);P4=VERTEX(V4);"
                             "F=FACE(P1,P2,P3,P4);";
