// The one list of the library modules: each registers its own start-up, shutdown and reset steps.
#include "env/startup/startup.h"

#include "env/config/module.h"
#include "env/store/module.h"
#include "export/module.h"
#include "generators/module.h"
#include "geometry/module.h"
#include "image/module.h"
#include "platform/timer.h"
#include "render/module.h"
#include "scene/module.h"
#include "scenefile/module.h"

void RegisterLibraryModules() {
    // Bottom-up, as the libraries link: resets run in the reverse order.
    platformRegisterModule();
    e3RegisterModule();
    d3RegisterModule();
    imageRegisterModule();
    dbRegisterModule();
    s3RegisterModule();
    i3RegisterModule();
    g3RegisterModule();
    exportRegisterModule();
    generatorsRegisterModule();
    startupRegisterModule();
}
