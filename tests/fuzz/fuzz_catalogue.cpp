// Any catalogue file: loaded without crashing; every loaded text is then formatted with arguments of
// every kind, which must never misbehave whatever conversions the text holds.
#include "env/config/message_catalogue.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    installSilentUi();
    z3LoadMessageText(std::string(reinterpret_cast<const char*>(data), size));
    for (const CatalogueRecord& r : z3Catalogue()) {
        safeFormat(r.text, {});
        safeFormat(r.text, {1, 2.5, "text", 'c', -7LL});
        safeFormat(r.text, {"a", "b", "c"});
        Z3StoreMessage(r.number, 3, "x");
    }
    z3ShowPending(false);
    return 0;
}
