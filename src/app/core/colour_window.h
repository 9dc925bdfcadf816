#pragma once
// The material window's colour sliders: four positions 0 to 100 shown as position x 0.01, read into a
// colour (colour mode: red, green, blue, alpha) or a colour and a specular level (material mode),
// applied to the selection, and redrawn once after the last move.

#include "app/core/debounce.h"
#include "app/core/material_assign.h"

#include <optional>
#include <string>

// Scroll codes of a slider.
enum class ScrollCode { LineLeft, LineRight, PageLeft, PageRight, ThumbPosition, ThumbTrack, EndScroll };

inline constexpr int SLIDER_MIN = 0;
inline constexpr int SLIDER_MAX = 100;

// The position after a scroll (clamped to the bar), or null for the codes that change nothing.
std::optional<int> sliderScroll(int position, ScrollCode code, int trackPosition = 0);
// The text beside a slider: position x 0.01 with three decimals.
std::string sliderText(int position);
// The position that shows a value (rounded, clamped to the bar).
int sliderPositionFor(double value);

// The preview of a colour c with a specular colour s.
D3Material previewFromColour(const Rgba& colour, const Rgba& specular, float shininess = 0.0f);
// The preview of the default material (light grey, no specular).
D3Material defaultColourPreview();

struct ColourWindow {
    bool colourMode = true; // "カラー"; false for "マテリアル"
    std::array<int, 4> sliders{100, 100, 100, 100};
    Rgba colour{1, 1, 1, 1};
    Rgba specular{0, 0, 0, 1};
    D3Material preview = defaultColourPreview();
    FaceCancelStore cancelStore;
    std::string lastColourFile; // for overwrite saving
};

// Takes up the selection: the colour and specular from the selection's material, else from the
// picked face's own colour, and the preview. Without a selection the colour defaults come back. A new
// selection (not a mode radio) starts a new cancel store.
void colourWindowTakeUp(ColourWindow& window, const AssignTarget& target, bool newSelection = true);

// Reads the sliders into the colour and preview, applies the colour to the selection, asks for one
// redraw later and detaches the group's file group. Without a selection shows message 3348 and returns 0.
int colourWindowApply(ColourWindow& window, const AssignTarget& target, RedrawDebouncer& redraw);

// The four texts as shown beside the sliders, as a colour file holds them.
std::array<std::string, 4> colourWindowTexts(const ColourWindow& window);
// Loads a colour file into the sliders and applies it as a slider move would. 0 with the sliders
// unchanged when the file is refused; 0 with the sliders set (message 3348) without a selection.
int colourWindowLoad(ColourWindow& window, const std::string& path, const AssignTarget& target,
                     RedrawDebouncer& redraw);
// Saves the shown values to `path` and remembers it; overwrite saving writes the remembered file.
bool colourWindowSave(ColourWindow& window, const std::string& path);
bool colourWindowOverwrite(ColourWindow& window); // false when no name is remembered or the write fails
