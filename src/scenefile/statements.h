#pragma once
// The statement handlers behind the keyword table (internal to the reader).

#include "scenefile/reader.h"

using I3Handler = int (*)(I3Context& ctx, I3Statement& st, const std::string& scope);

// The handler of a statement code, or null when the code has none (the statement is then undefined).
I3Handler i3HandlerFor(int code);

// Forgets the error hook and mode (part of i3ResetReader).
void i3ResetErrors();
