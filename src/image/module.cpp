/*
 * Registers the image module; its reset clears the SGI error handler.
 */
#include "image/module.h"

#include "sgi.h"
#include "platform/lifecycle.h"

void imageRegisterModule() {
    lifecycle::registerModule({"image", {}, {}, [] { sgiSetErrorHandler(nullptr); }});
}
