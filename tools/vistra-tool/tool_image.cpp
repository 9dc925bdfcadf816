// vistra-tool image IN -o OUT: converts a picture between the formats we read (SGI, JPEG, TIFF, BMP)
// and those we write (JPEG, SGI), each chosen by its file name's extension.
#include "tool.h"

#include "env/config/environment.h"
#include "image/image_io.h"
#include "platform/paths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int toolImage(const ToolArgs& rawArgs) {
    ToolArgs args = rawArgs;
    if (!takeEnvOption(args)) return usageError("--env needs a file");
    std::string input, output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-o") {
            if (i + 1 >= args.size()) return usageError("-o needs a file");
            if (!output.empty()) return usageError("-o given twice");
            output = args[++i];
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option '" + a + "'");
        } else if (input.empty()) {
            input = a;
        } else {
            return usageError("more than one input file");
        }
    }
    if (input.empty()) return usageError("image needs an input file");
    if (output.empty()) return usageError("image needs -o OUT.jpg or -o OUT.sgi");
    const std::string ext = platform::extensionOf(output);
    if (!platform::equalsIgnoreCase(ext, ".jpg") && !platform::equalsIgnoreCase(ext, ".sgi"))
        return usageError("the output must end in .jpg or .sgi");

    // The picture limit (IMAGE_MAX_MEGAPIXELS) comes from the environment file when one is named.
    if (std::getenv("ORVEN_ENV")) e3GetEnvParam(EnvKey::IMAGE_MAX_MEGAPIXELS);
    std::optional<RgbaImage> image = ReadImageFile(input);
    if (!image) {
        std::fprintf(stderr, "vistra-tool: cannot read %s\n", input.c_str());
        return 1;
    }
    // SGI output keeps alpha only when the picture has some.
    const bool opaque = std::all_of(image->pixels.begin(), image->pixels.end(),
                                    [](std::uint32_t p) { return alphaOf(p) == 255; });
    if (SaveImageFile(output, *image, opaque ? 3 : 4) != SaveResult::Saved) {
        std::fprintf(stderr, "vistra-tool: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
