// Every geometry and scene file we ship or test with survives a save: read, write, read again gives
// the same model, and writing that gives the same bytes.
#include "env/store/datastore.h"
#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "platform/paths.h"
#include "scene/scene.h"
#include "scenefile/file_reference.h"
#include "scenefile/geometry_file.h"
#include "scenefile/reader.h"
#include "scenefile/scene_file.h"
#include "scenefile/writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace {

// %a writes the exact binary value as a hexadecimal float, so two dumps match only if every bit of
// every value matches, with no decimal rounding in between.
std::string hex(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

// The name lookups may return null; such a name is written as "?" so a std::string is never built
// from a null pointer.
std::string registryName(const char* name) {
    return name ? name : "?";
}

// The model as text with every value exact, groups by name (their table order may change: a file
// lists groups in its own order, the writer in the order of the graph).
std::string dumpGeometry() {
    std::map<std::string, std::string> groups;
    std::string roots;
    d3ForEachGroup([&](D3Group* g) {
        // operator[] appends to the entry for the name, and the map keeps the entries sorted by
        // name for the final text.
        std::string& out = groups[g->name];
        out += "group " + g->name + " type " + std::to_string(g->type) + " source " + g->source;
        out += " material " + (g->material ? registryName(d3GetMaterialName(g->material)) : "-");
        out += " texture " + (g->texture ? registryName(d3GetTextureName(g->texture)) : "-") + " strings";
        if (const D3StringList* s = d3GetGroupStrings(g))
            for (const std::string& t : s->strings)
                out += " [" + t + "]";
        out += "\n";
        for (const D3Face& f : g->faces) {
            out += " face shape " + std::to_string(f.shape) + " flags " + std::to_string(f.flags) + "/" +
                   std::to_string(f.pointFlags);
            out += " material " + (f.material ? registryName(d3GetMaterialName(f.material)) : "-");
            out += " texture " + (f.texture ? registryName(d3GetTextureName(f.texture)) : "-");
            // Normal and colour are dumped only when their flag is set, so whatever an unused
            // field holds cannot make two equal models differ.
            if (f.flags & D3_FACE_NORMAL)
                out += " normal " + hex(f.normal[0]) + " " + hex(f.normal[1]) + " " + hex(f.normal[2]);
            if (f.flags & D3_FACE_COLOR)
                for (float c : f.color)
                    out += " " + hex(c);
            out += "\n";
            for (const D3Point& p : f.points) {
                out += "  " + std::to_string(p.flags) + " " + hex(p.x) + " " + hex(p.y) + " " + hex(p.z);
                // Every per-point attribute is written whatever the point flags say, so the values
                // must survive the round trip even where no flag marks them.
                for (float v : {p.nx(), p.ny(), p.nz(), p.u(), p.v(), p.r(), p.g(), p.b(), p.a()})
                    out += " " + hex(v);
                out += "\n";
            }
        }
        // Children are listed in link order with every matrix element, so a reordered child or a
        // changed transform shows up in the dump.
        for (const auto& link : g->children) {
            out += " child " + link->child->name;
            for (double m : link->matrix)
                out += " " + hex(m);
            out += "\n";
        }
        // Unlike the groups, roots are kept in visiting order, so their order must also survive.
        if (g->isRoot()) roots += " " + g->name;
        return 1;
    });
    std::string text = "roots" + roots + "\n";
    for (const auto& [name, group] : groups)
        text += group;
    return text;
}

// Scenes are dumped in index order with the names of the objects they refer to, so a scene that
// loses or swaps its camera, lights, effects, time, model or images changes the text.
std::string dumpScenes() {
    std::string out;
    // A missing image is written as "-", so a missing image and a present one always differ.
    auto nameOf = [](const S3Object* o) { return o ? o->name : std::string("-"); };
    for (int i = 0; i < s3GetSceneCount(); ++i) {
        const S3Scene* s = s3GetScene(i);
        out += "scene " + s->name + " kind " + std::to_string(s->kind) + "\n";
        if (const S3Camera* c = s->camera) {
            out += " camera " + c->name;
            for (double v : c->values)
                out += " " + hex(v);
            out += "\n";
        }
        if (const S3LightGroup* g = s->lightGroup) {
            out += " lights " + g->name + "\n";
            for (const S3Light* l : g->lights) {
                out += "  " + l->name + " kind " + std::to_string(l->kind);
                for (float v : {l->x, l->y, l->z, l->w, l->r, l->g, l->b})
                    out += " " + hex(v);
                out += "\n";
            }
        }
        if (const S3EffectGroup* g = s->effectGroup) {
            out += " effects " + g->name;
            for (const S3Effect* e : g->effects)
                out += " " + e->name + "=" + std::to_string(e->value);
            out += "\n";
        }
        if (const S3Time* t = s->time) out += " time " + t->name + " " + hex(t->value) + "\n";
        if (const S3Model* m = s->model) {
            out += " model " + m->name + " " + m->file;
            // The model's groups are listed by name, so the model must rebuild the same groups
            // after the round trip.
            for (D3Group* g : s3GetModelGroups(m))
                out += " " + g->name;
            out += "\n";
        }
        out += " images " + nameOf(s->frontImage) + " " + nameOf(s->backImage) + "\n";
    }
    return out;
}

// Collects every .geo and .scn file, in either letter case, under the fixtures and the data
// directory, skipping a root that does not exist; sorting gives the generated tests a fixed order.
std::vector<std::string> filesToTest() {
    std::vector<std::string> files;
    for (const char* root : {VISTRA_SOURCE_DIR "/tests/fixtures", VISTRA_DATA_DIR}) {
        if (!std::filesystem::exists(root)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            // Walkthrough path files share the .geo extension but hold only points, no groups.
            if (entry.is_regular_file() &&
                (platform::equalsIgnoreCase(ext, ".geo") || platform::equalsIgnoreCase(ext, ".scn")) &&
                testing_support::readWhole(entry.path().string()).rfind("#JALAN(", 0) != 0)
                files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Parameterised over the file paths; errors holds the text of each report whose code is positive,
// and reports with code 0 or below are not counted.
struct RoundTrip : ::testing::TestWithParam<std::string> {
    testing_support::CleanState state;
    testing_support::TempDir scratch;
    std::vector<std::string> errors;

    void SetUp() override {
        // The bundled environment, run from data/ as the program is.
        state.setOrvenEnv(VISTRA_DATA_DIR "/odbms.set");
        state.chdir(VISTRA_DATA_DIR);
        z3LoadMessage();
        i3SetErrorHook([this](int code, const std::string& text, const std::string&, const std::string&) {
            if (code > 0) errors.push_back(text);
            // The hook always lets reading go on, so every error in a file is collected instead of
            // only the first.
            return 1;
        });
    }
    void TearDown() override {
        clearModels();
        i3ResetReader();
        s3SetImageLoader(nullptr);
        dbSetLoaders({});
        dbReset();
        d3Terminate();
    }

    // Resets the scene and geometry models and the reader's table of file groups, then registers
    // the reader's loaders again; read() calls it first so the second reading starts from nothing.
    void clearModels() {
        s3Initialize();
        d3Initialize();
        i3ResetFileGroups();
        i3RegisterLoaders();
    }

    bool isScene() const { return platform::equalsIgnoreCase(platform::extensionOf(GetParam()), ".scn"); }

    // Reads a document as the window opens one; files it names are looked for beside the original.
    void read(const std::string& path) {
        clearModels();
        dbSetDB(3);
        // The directory comes from the parameter, not from path, so the copy written to the
        // scratch directory still finds the files the original names.
        const std::string original = GetParam();
        const std::string dir = platform::directoryPart(original);
        // Files under the data's odb/ directory are left to the store's own lookup; any other
        // file's directory becomes the user geometry directory.
        const bool inStore = dir.find(VISTRA_DATA_DIR "/odb/") == 0;
        dbSetUserGeometryDirectory(inStore ? std::nullopt : std::optional<std::string>(dir));
        errors.clear();
        if (isScene()) {
            std::vector<S3Scene*> scenes;
            // The returned list is not used; the loaded scenes are later taken from s3GetScene.
            dbLoadScene(path.c_str(), &scenes);
        } else {
            i3ReadGeometryFile(path);
        }
    }

    std::string write(const std::string& name) {
        // The copy keeps the original's extension so that it is written, and read back, as the
        // same kind of file.
        const std::string path = scratch.file(name + platform::extensionOf(GetParam()));
        if (isScene()) {
            std::vector<S3Scene*> scenes;
            for (int i = 0; i < s3GetSceneCount(); ++i)
                scenes.push_back(s3GetScene(i));
            EXPECT_EQ(i3WriteScenes(path, scenes), 1);
        } else {
            std::vector<D3Group*> roots;
            // Only the root groups are passed, so the dump comparison also requires their children
            // to come back through the child links.
            d3ForEachRootGroup([&](D3Group* g) {
                roots.push_back(g);
                return 1;
            });
            EXPECT_EQ(i3WriteGroups(path, roots, 0), 1);
        }
        return path;
    }

    // Scenes come first, then the geometry, so a scene file also compares the groups its models
    // loaded.
    std::string dump() const { return dumpScenes() + dumpGeometry(); }
};

} // namespace

// The first and second readings must give the same dump, and writing the second reading must
// reproduce the first copy byte for byte, so the writer's output is stable once it reads its own
// output.
TEST_P(RoundTrip, ReadWriteReadGivesTheSameModelAndBytes) {
    read(GetParam());
    // gtest builds the message after << only when the expectation fails, so errors.front() is
    // never taken on an empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    const std::string first = dump();
    // A file that loads nothing would pass trivially, so at least one group or scene is required.
    EXPECT_GT(d3CountGroups() + s3GetSceneCount(), 0);
    const std::string out1 = write("first");

    read(out1);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(dump(), first);
    const std::string out2 = write("second");
    EXPECT_EQ(testing_support::readWhole(out2), testing_support::readWhole(out1));
}

INSTANTIATE_TEST_SUITE_P(AllFixtures, RoundTrip, ::testing::ValuesIn(filesToTest()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Test names join the parent directory and the file name, with each
                             // non-alphanumeric character turned into '_'; for example,
                             // ".../fixtures/park.geo" becomes "fixtures_park_geo".
                             std::string name = info.param.substr(info.param.find_last_of('/') + 1);
                             std::string dir = info.param.substr(0, info.param.find_last_of('/'));
                             name = dir.substr(dir.find_last_of('/') + 1) + "_" + name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
