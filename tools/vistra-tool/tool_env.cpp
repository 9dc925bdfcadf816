/*
 * Prints the environment as the core resolved it, one KEY=value line per key. These are the keys
 * named on the command line in the order given, or, when none is named, every key index from 0 up
 * to E3_KEY_COUNT - 1. valueText turns a key's slot into text according to the key's type. The
 * exit status comes from toolReportEnvironmentProblems, after all the lines are printed.
 */
#include "session.h"
#include "tool.h"

#include "env/config/environment.h"

#include <charconv>
#include <cstdio>

namespace {

std::string shortest(float v) {
    char buf[32];
    // With no precision given, to_chars writes the shortest text that reads back as the same
    // float.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string valueText(int index) {
    const EnvKeyInfo& info = e3KeyInfo(index);
    EnvSlot* slot = e3GetEnvParam(index);
    // A key without a slot prints as "KEY=" with nothing after it.
    if (!slot) return "";
    std::string out;
    switch (info.type) {
    case E3_INT1:
    case E3_INT2:
    case E3_INT3:
    case E3_INT4:
        // The loop runs info.type - E3_INT1 + 1 times, so an E3_INT1 key prints one value; the
        // float case below counts the same way from E3_FLOAT1.
        for (int i = 0; i <= info.type - E3_INT1; ++i) out += (i ? " " : "") + std::to_string(slot->ints[i]);
        return out;
    case E3_FLOAT1:
    case E3_FLOAT2:
    case E3_FLOAT3:
    case E3_FLOAT4:
        for (int i = 0; i <= info.type - E3_FLOAT1; ++i) out += (i ? " " : "") + shortest(slot->floats[i]);
        return out;
    case E3_CHOICE:
        if (slot->text) return *slot->text;
        // A choice prints its text when it has one, otherwise its number.
        return std::to_string(slot->ints[0]);
    default:
        return slot->text ? *slot->text : "";
    }
}

} // namespace

int toolEnv(const ToolArgs& rawArgs) {
    ToolArgs args = rawArgs;
    if (!takeEnvOption(args)) return usageError("--env needs a file");
    std::vector<int> keys;
    for (const std::string& a : args) {
        // Any word starting with '-' is refused once --env has been taken out, so KEY names cannot
        // start with '-'.
        if (!a.empty() && a[0] == '-') return usageError("unknown option '" + a + "'");
        int index = e3FindKey(a);
        if (index < 0) return usageError("unknown key '" + a + "'");
        keys.push_back(index);
    }
    if (keys.empty())
        for (int i = 0; i < E3_KEY_COUNT; ++i) keys.push_back(i);
    for (int index : keys) std::printf("%s=%s\n", e3KeyInfo(index).name, valueText(index).c_str());
    // The values are printed all the same: they show what a run would go on with.
    return toolReportEnvironmentProblems(false) ? 0 : 1;
}
