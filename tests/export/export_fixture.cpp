/*
 * Fixture helpers for the export tests. SetUp adds a few message texts to the catalogue on top of
 * the statement fixture, and TearDown unregisters the exporters and resets the model. The helpers
 * build materials, textures and face flags, or run an exporter and read its file back.
 */
#include "export_fixture.h"

#include "env/config/message_catalogue.h"
#include "scenefile/writer.h"

void ExportTest::SetUp() {
    StatementTest::SetUp();
    // Lines in the catalogue's text form, so boxes raised under these numbers carry text the tests
    // can search.
    z3LoadMessageText("E 1326 報告:%s\nW 3327 誤差:%s\nW 3343 データ:%s\n");
}

void ExportTest::TearDown() {
    i3SetExporters(nullptr, nullptr);
    d3Initialize(); // the registry refers to the fixture's images
    StatementTest::TearDown();
}

std::vector<D3Group*> ExportTest::roots() {
    std::vector<D3Group*> r;
    d3ForEachRootGroup([&](D3Group* g) {
        r.push_back(g);
        return 1;
    });
    return r;
}

D3Group* ExportTest::group(const std::string& name) {
    D3Group* g = d3FindGroup(name);
    // A missing name fails the test but still returns null.
    EXPECT_NE(g, nullptr) << name;
    return g;
}

int ExportTest::addMaterial(const std::string& name, std::array<float, 3> diffuse,
                            std::array<float, 3> ambient) {
    const int n = d3RegisterMaterial(name);
    auto m = std::make_unique<D3Material>();
    m->diffuse = {diffuse[0], diffuse[1], diffuse[2], 1};
    m->ambient = {ambient[0], ambient[1], ambient[2], 1};
    // The material is handed over to the model, with alpha set to 1 for both colours.
    d3SetMaterialData(n, std::move(m));
    return n;
}

int ExportTest::addTexture(const std::string& name, int width, int height,
                           const std::vector<std::uint32_t>& pixels) {
    // images is a deque, whose emplace_back keeps earlier elements in place, so pointers already
    // given to the registry stay valid.
    RgbaImage& image = images.emplace_back();
    image.width = width;
    image.height = height;
    image.pixels = pixels;
    const int n = d3RegisterTexture(name);
    d3SetTextureData(n, &image);
    return n;
}

void ExportTest::setFaceTexture(D3Group* group, int texture) {
    for (D3Face& f : group->faces) {
        f.texture = texture;
        f.flags |= D3_FACE_TEXTURE;
    }
}

std::string ExportTest::exportVrml(const std::vector<D3Group*>& tops, const std::string& name) {
    if (!ExportVRML(dir.file(name), tops)) return "";
    return testing_support::readWhole(dir.file(name));
}

std::string ExportTest::exportDxf(const std::vector<D3Group*>& tops, const std::string& name) {
    if (!ExportDXF(dir.file(name), tops)) return "";
    return testing_support::readWhole(dir.file(name));
}

std::vector<std::string> shownBoxes(const RecordingUi& ui) {
    std::vector<std::string> out;
    for (const MessageBoxRequest& b : ui.boxes)
        out.push_back(b.caption + ":" + b.text);
    return out;
}
