/*
 * Remembers whether Ctrl is down and swallows key-downs while it is.
 */
#include "app/core/key_filter.h"

bool CtrlKeyFilter::swallow(KeyEventKind kind, bool isCtrlKey) {
    if (kind == KeyEventKind::Up) {
        if (isCtrlKey) held_ = false;
        return false;
    }
    if (isCtrlKey) held_ = true;
    return held_;
}
