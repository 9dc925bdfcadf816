// The file under a writer: a temporary file beside the target that replaces it only when everything
// was written.
#include "writer_state.h"

#include "platform/paths.h"

#include <cstdio>

void I3OutputDeleter::operator()(I3Output* out) const {
    delete out;
}

std::string i3Number2(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2d", n);
    return buf;
}

I3OutputPtr i3OpenOutput(const std::string& rawPath) {
    I3OutputPtr out(new I3Output());
    if (!out->file.open(rawPath)) return nullptr;
    *out << "# (ip ver.)" << I3_VERSION_BANNER << " \n";
    return out;
}

I3OutputPtr i3OpenMemoryOutput() {
    I3OutputPtr out(new I3Output());
    out->memory.emplace();
    *out << "# (ip ver.)" << I3_VERSION_BANNER << " \n";
    return out;
}

bool i3CloseOutput(I3OutputPtr out, std::string* error) {
    if (!out) return false;
    return out->finish(error);
}
