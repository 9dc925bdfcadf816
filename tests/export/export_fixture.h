#pragma once
// A clean model, reader and catalogue for export tests, with helpers for materials, textures and
// the exported text.

#include "export_checks.h"

#include "scenefile/reader_fixture.h"

#include "export/export.h"
#include "image/image.h"

#include <deque>

struct ExportTest : StatementTest {
    void SetUp() override;
    void TearDown() override;

    // The model's root groups in table order.
    static std::vector<D3Group*> roots();
    static D3Group* group(const std::string& name);
    // A material with the given diffuse and ambient colours.
    static int addMaterial(const std::string& name, std::array<float, 3> diffuse,
                           std::array<float, 3> ambient = {0, 0, 0});
    // A texture whose image the fixture owns.
    int addTexture(const std::string& name, int width, int height, const std::vector<std::uint32_t>& pixels);
    // Gives every face of the group the texture (as FACE_TEXTURE does).
    static void setFaceTexture(D3Group* group, int texture);

    // Exports and returns the file's text ("" when the export failed).
    std::string exportVrml(const std::vector<D3Group*>& tops, const std::string& name = "out.wrl");
    std::string exportDxf(const std::vector<D3Group*>& tops, const std::string& name = "out.dxf");

    std::deque<RgbaImage> images;
};

// The catalogue's messages raised so far, as "number:text" (captions carry the number).
std::vector<std::string> shownBoxes(const RecordingUi& ui);
