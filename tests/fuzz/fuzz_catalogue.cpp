// Any catalogue file: loaded without crashing; every loaded text is then formatted with arguments of
// every kind, which must never misbehave whatever conversions the text holds.
#include "env/message_catalogue.h"
#include "platform/ui.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
class SilentUi : public UiBackend {
public:
    MbAnswer messageBox(const MessageBoxRequest& r) override { return defaultAnswer(r.buttons); }
    void showTextFile(const std::string&, const std::string&) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SilentUi ui;
    uiSetBackend(&ui);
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
