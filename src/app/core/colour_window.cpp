/*
 * Drives the material window's colour sliders. Scroll codes move a position clamped to 0..100, and
 * each position becomes a value of one hundredth per step. Apply writes the sliders into the
 * window's colour, specular and preview, then assigns the colour to the selection. TakeUp fills
 * the window from the selection. Load turns a colour file into slider positions and then applies
 * them. Save writes the slider texts and remembers the path, so a later overwrite can reuse it.
 */
#include "app/core/colour_window.h"

#include "app/core/colour_file.h"
#include "app/core/transform_edit.h"
#include "env/config/message_catalogue.h"
#include "scenefile/geometry_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Line codes step by 1 and page codes by 10. For example, position 95 with PageRight gives 105,
// which is clamped to 100.
std::optional<int> sliderScroll(int position, ScrollCode code, int trackPosition) {
    int next = position;
    switch (code) {
    case ScrollCode::LineLeft:
        next -= 1;
        break;
    case ScrollCode::LineRight:
        next += 1;
        break;
    case ScrollCode::PageLeft:
        next -= 10;
        break;
    case ScrollCode::PageRight:
        next += 10;
        break;
    case ScrollCode::ThumbTrack:
        next = trackPosition;
        break;
    // ThumbPosition and EndScroll land here and report no change.
    default:
        return std::nullopt;
    }
    return std::clamp(next, SLIDER_MIN, SLIDER_MAX);
}

std::string sliderText(int position) {
    char buf[32];
    // Position 57 is shown as "0.570".
    std::snprintf(buf, sizeof buf, "%0.3f", position * 0.01);
    return buf;
}

// lround then clamp: 0.574 gives 57, 1.5 gives 100, and -0.3 gives -30, which becomes 0.
int sliderPositionFor(double value) {
    return static_cast<int>(
        std::clamp(std::lround(value * 100.0), static_cast<long>(SLIDER_MIN), static_cast<long>(SLIDER_MAX)));
}

D3Material previewFromColour(const Rgba& c, const Rgba& s, float shininess) {
    D3Material m;
    // The ambient is a fifth of the colour with alpha 1, and emission is black.
    m.ambient = {0.2f * c[0], 0.2f * c[1], 0.2f * c[2], 1.0f};
    m.diffuse = c;
    m.specular = s;
    m.shininess = shininess;
    m.emission = {0, 0, 0, 1};
    return m;
}

D3Material defaultColourPreview() {
    const Rgba grey{0.8f, 0.8f, 0.8f, 1.0f};
    const Rgba noSpecular{0, 0, 0, 1};
    return previewFromColour(grey, noSpecular);
}

void colourWindowTakeUp(ColourWindow& window, const AssignTarget& target, bool newSelection) {
    // With mode 0 the window goes back to white with no specular, and the cancel store is kept.
    if (target.mode == 0) {
        window.colour = {1, 1, 1, 1};
        window.specular = {0, 0, 0, 1};
        window.preview = previewFromColour(window.colour, window.specular);
        return;
    }
    if (newSelection) window.cancelStore.clear();
    // A group selection reads the group's material and any other mode reads the face's; a missing
    // group or face counts as material 0.
    const int material = target.mode == SELECT_GROUP ? (target.group ? target.group->material : 0)
                                                     : (target.face ? target.face->material : 0);
    // Only numbers above 0 are looked up; a lookup that returns null falls through as if there
    // were no material.
    if (const D3Material* data = material > 0 ? d3GetMaterialData(material) : nullptr) {
        // The selection carries a material: it is what the preview shows.
        window.preview = *data;
        window.colour = data->diffuse;
        window.specular = data->specular;
        return;
    }
    // Without a material, a face flagged D3_FACE_COLOR supplies the colour; otherwise the previous
    // colour stays, and the specular is never changed on this path.
    if (target.face && (target.face->flags & D3_FACE_COLOR)) window.colour = target.face->color;
    window.preview = previewFromColour(window.colour, window.specular);
}

int colourWindowApply(ColourWindow& window, const AssignTarget& target, RedrawDebouncer& redraw) {
    if (target.mode == 0) {
        z3Message(3348);
        return 0;
    }
    // Sliders {50, 25, 100, x} give a colour of 0.5, 0.25, 1.0.
    for (std::size_t i = 0; i < 3; ++i)
        window.colour[i] = window.sliders[i] * 0.01f;
    const float fourth = window.sliders[3] * 0.01f;
    // In colour mode the fourth slider is alpha. In material mode it is a grey specular level: 80
    // gives specular 0.8, 0.8, 0.8 with shininess 64.
    if (window.colourMode) {
        window.colour[3] = fourth;
        window.preview = previewFromColour(window.colour, window.specular, 0.0f);
    } else {
        window.specular = {fourth, fourth, fourth, 1.0f};
        // Only red, green and blue change here: the diffuse alpha is the material's transparency.
        Rgba diffuse = window.preview.diffuse;
        std::copy_n(window.colour.begin(), 3, diffuse.begin());
        window.preview = previewFromColour(diffuse, window.specular, 64.0f);
    }
    // The colour reaches the selection before the redraw is requested, so the debounced redraw
    // shows it.
    assignColourToSelection(target, window.colour, &window.cancelStore);
    redraw.changed();
    i3DetachFileGroup(target.group);
    return 1;
}

std::array<std::string, 4> colourWindowTexts(const ColourWindow& window) {
    return {sliderText(window.sliders[0]), sliderText(window.sliders[1]), sliderText(window.sliders[2]),
            sliderText(window.sliders[3])};
}

int colourWindowLoad(ColourWindow& window, const std::string& path, const AssignTarget& target,
                     RedrawDebouncer& redraw) {
    const std::optional<std::array<double, 4>> values = readColourFile(path);
    if (!values) return 0;
    // Each file value goes through sliderPositionFor, so 0.574 becomes 57; apply then reads the
    // sliders back, making the applied colour 0.57.
    for (std::size_t i = 0; i < 4; ++i)
        window.sliders[i] = sliderPositionFor((*values)[i]);
    return colourWindowApply(window, target, redraw);
}

bool colourWindowSave(ColourWindow& window, const std::string& path) {
    if (!writeColourFile(path, colourWindowTexts(window))) return false;
    // Only a successful write changes the remembered path.
    window.lastColourFile = path;
    return true;
}

bool colourWindowOverwrite(ColourWindow& window) {
    if (window.lastColourFile.empty()) return false;
    return writeColourFile(window.lastColourFile, colourWindowTexts(window));
}
