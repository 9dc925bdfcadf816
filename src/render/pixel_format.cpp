// The program's pixel format: chosen on the first surface of each kind, reported into TEMP_PATH,
// and set on every surface after.
#include "render/binding.h"

#include "env/config/environment.h"
#include "env/config/message_catalogue.h"
#include "platform/files.h"
#include "platform/paths.h"

#include "state.h"

#include <cstdlib>
#include <string>

using g3detail::bindingState;

// Runs before any context exists. The last argument of setenv is 0, so a MESA_EXTENSION_OVERRIDE
// the user already exported is kept and this value is not applied.
void wg3PrepareEnvironment() {
    // Accumulation results come out gamma-encoded on sRGB-capable visuals; without the extension the
    // context reports GL 2.1, which is all the renderer uses.
    setenv("MESA_EXTENSION_OVERRIDE", "-GL_EXT_framebuffer_sRGB", 0);
    wg3PrepareShaderCache();
}

// The request handed to choosePixelFormat: a double-buffered OpenGL window format of type 0
// (wg3DescribePixelFormatText names only type 1, TYPE_COLORINDEX), 24 colour and 8 alpha bits, 32
// depth and 8 stencil bits. Fields not set here keep Wg3PixelFormat's own initial values.
Wg3PixelFormat wg3WantedPixelFormat() {
    Wg3PixelFormat f;
    f.nSize = 40;
    f.nVersion = 1;
    f.dwFlags = WG3_PF_DRAW_TO_WINDOW | WG3_PF_SUPPORT_OPENGL | WG3_PF_DOUBLEBUFFER;
    f.iPixelType = 0;
    f.cColorBits = 24;
    f.cAlphaBits = 8;
    f.cAccumBits = 64;
    // Four channels of 16 bits each add up to the 64 accumulation bits set above.
    f.cAccumRedBits = f.cAccumGreenBits = f.cAccumBlueBits = f.cAccumAlphaBits = 16;
    f.cDepthBits = 32;
    f.cStencilBits = 8;
    return f;
}

// Builds the text of pixeluse.txt and pixelall.txt. It writes a rule of 35 dashes, then one "name
// = value" line per field in a fixed order, then a closing rule of 39 dashes. Values are widened
// to long long, so signed and unsigned fields print the same way.
std::string wg3DescribePixelFormatText(const Wg3PixelFormat& f) {
    std::string out(35, '-');
    out += "\n";
    auto line = [&out](const char* name, long long value) {
        out += std::string(name) + " = " + std::to_string(value) + "\n";
    };
    line("nSize", f.nSize);
    line("nVersion", f.nVersion);
    line("dwlags", f.dwFlags); // the reports have always spelt it so
    static const struct {
        unsigned bit;
        const char* name;
    } flagNames[] = {
        {WG3_PF_DRAW_TO_WINDOW, "DRAW_TO_WINDOW"},
        {WG3_PF_DRAW_TO_BITMAP, "DRAW_TO_BITMAP"},
        {WG3_PF_SUPPORT_GDI, "SUPPORT_GDI"},
        {WG3_PF_SUPPORT_OPENGL, "SUPPORT_OPENGL"},
        {WG3_PF_GENERIC_ACCELERATED, "GENERIC_ACCELERATED"},
        {WG3_PF_GENERIC_FORMAT, "GENERIC_FORMAT"},
        {WG3_PF_NEED_PALETTE, "NEED_PALETTE"},
        {WG3_PF_NEED_SYSTEM_PALETTE, "NEED_SYSTEM_PALETTE"},
        {WG3_PF_DOUBLEBUFFER, "DOUBLEBUFFER"},
        {WG3_PF_STEREO, "STEREO"},
        {WG3_PF_SWAP_LAYER_BUFFERS, "SWAP_LAYER_BUFFERS"},
        {WG3_PF_DEPTH_DONTCARE, "DEPTH_DONTCARE"},
        {WG3_PF_DOUBLEBUFFER_DONTCARE, "DOUBLEBUFFER_DONTCARE"},
        {WG3_PF_STEREO_DONTCARE, "STEREO_DONTCARE"},
        {WG3_PF_SWAP_COPY, "SWAP_COPY"},
        {WG3_PF_SWAP_EXCHANGE, "SWAP_EXCHANGE"},
    };
    // Each bit is tested on its own, so every set flag in the table gets its own line, in table
    // order. Bits outside the table show only in the numeric value. For example,
    // wg3WantedPixelFormat's flags print DRAW_TO_WINDOW, SUPPORT_OPENGL and DOUBLEBUFFER.
    for (const auto& flag : flagNames)
        if (f.dwFlags & flag.bit) out += std::string(flag.name) + "\n";
    line("iPixelType", f.iPixelType);
    if (f.iPixelType == 1) out += "TYPE_COLORINDEX\n";
    line("cColorBits", f.cColorBits);
    line("cRedBits", f.cRedBits);
    line("cRedShift", f.cRedShift);
    line("cGreenBits", f.cGreenBits);
    line("cGreenShift", f.cGreenShift);
    line("cBlueBits", f.cBlueBits);
    line("cBlueShift", f.cBlueShift);
    line("cAlphaBits", f.cAlphaBits);
    line("cAlphaShift", f.cAlphaShift);
    line("cAccumBits", f.cAccumBits);
    line("cAccumRedBits", f.cAccumRedBits);
    line("cAccumGreenBits", f.cAccumGreenBits);
    line("cAccumBlueBits", f.cAccumBlueBits);
    line("cAccumAlphaBits", f.cAccumAlphaBits);
    line("cDepthBits", f.cDepthBits);
    line("cStencilBits", f.cStencilBits);
    line("cAuxBuffers", f.cAuxBuffers);
    line("iLayerType", f.iLayerType);
    line("bReserved", f.bReserved);
    line("dwLayerMask", f.dwLayerMask);
    line("dwVisibleMask", f.dwVisibleMask);
    line("dwDamageMask", f.dwDamageMask);
    out += std::string(39, '-') + "\n";
    return out;
}

namespace {

// Writes two files into the TEMP_PATH directory. pixeluse.txt holds the chosen index and, when the
// surface can describe it, its fields. pixelall.txt holds every format the surface can describe.
// Nothing is written when TEMP_PATH is unset or empty.
void writeReports(Wg3Surface& surface, int chosen) {
    auto dir = e3GetEnvText(EnvKey::TEMP_PATH);
    if (!dir || dir->empty()) return;
    Wg3PixelFormat format;
    std::string use = "Optimal PixelFormat[" + std::to_string(chosen) + "]\n";
    if (surface.describePixelFormat(chosen, format)) use += wg3DescribePixelFormatText(format);
    platform::writeFileAtomic(platform::joinPath(*dir, "pixeluse.txt"), use);

    std::string all;
    int count = surface.pixelFormatCount();
    // Format indices run from 1 to pixelFormatCount(). An index that cannot be described is
    // skipped; it does not end the list.
    for (int i = 1; i <= count; ++i) {
        if (!surface.describePixelFormat(i, format)) continue;
        all += "PixelFormat[" + std::to_string(i) + "]\n" + wg3DescribePixelFormatText(format);
    }
    // A surface with no describable formats still gets a pixelall.txt, containing this line
    // instead of nothing.
    if (all.empty()) all = "MaxPixelFormat = 0\n";
    platform::writeFileAtomic(platform::joinPath(*dir, "pixelall.txt"), all);
}

} // namespace

// Chooses a format once per surface kind. The first surface of a kind calls choosePixelFormat,
// writes the reports and caches the index in bindingState().chosenFormat. Later surfaces of that
// kind reuse the cached index without asking. A failed choice (0 or less) is not cached, so the
// next surface of that kind tries again. Returns the index, or 0 after catalogue message 1406.
int wg3SetPixelFormat(Wg3Surface& surface) {
    auto& chosen = bindingState().chosenFormat;
    int index = 0;
    if (auto it = chosen.find(surface.kind()); it != chosen.end()) {
        index = it->second;
    } else {
        index = surface.choosePixelFormat(wg3WantedPixelFormat());
        if (index > 0) {
            writeReports(surface, index);
            chosen[surface.kind()] = index;
        }
    }
    // setPixelFormat is called only when the surface's current format differs from the index.
    // Having no index, or failing to set it, gives message 1406 and 0.
    if (index <= 0 || (surface.pixelFormat() != index && !surface.setPixelFormat(index))) {
        z3Message(1406);
        return 0;
    }
    return index;
}

// Returns 0 when no format has been chosen for the kind yet, the same value wg3SetPixelFormat
// returns on failure.
int wg3GetChosenPixelFormat(const std::string& kind) {
    const auto& chosen = bindingState().chosenFormat;
    auto it = chosen.find(kind);
    return it == chosen.end() ? 0 : it->second;
}
