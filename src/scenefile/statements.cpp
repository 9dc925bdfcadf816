#include "scenefile/statements.h"

I3Handler i3HandlerFor(int code) {
    switch (code) {
    default:
        return nullptr;
    }
}
