// The one-slot backup of a viewpoint, for trying a view and going back to it.
#include "scene/scene.h"

#include "env/config/message_catalogue.h"
#include "platform/ui.h"

#include "state.h"

using namespace s3detail;

namespace {
// Automatic camera names begin with C; any other name in the slot or the camera was given by hand
// and is worth a word before it is replaced.
bool automaticName(const std::string& name) {
    return !name.empty() && (name[0] == 'C' || name[0] == 'c');
}
} // namespace

int s3SaveViewpoint(const S3Camera* camera) {
    if (!camera) return 0;
    ViewpointBackup& b = state().backup;
    if (b.full) {
        z3Message(3349);
        return 0;
    }
    if (!b.name.empty() && !automaticName(b.name)) {
        z3Message(3350, b.name, static_cast<int>(b.name.size()));
        z3Message(3351, b.name, static_cast<int>(b.name.size()));
    }
    b.values = camera->values;
    b.name = camera->name;
    b.full = true;
    return 1;
}

int s3RestoreViewpoint(S3Camera* camera) {
    if (!camera) return 0;
    ViewpointBackup& b = state().backup;
    if (!b.full) {
        // Nothing to go back to: the camera keeps the view it has.
        uiMessageBox("視点バックアップがない", "災害発生 Dataope");
        return 0;
    }
    if (!camera->name.empty() && !automaticName(camera->name))
        uiMessageBox("捨てようとする視点情報内容異常[" + camera->name + "](長さ" +
                         std::to_string(camera->name.size()) + ")",
                     "雨漏発生：Dataope");
    camera->values = b.values;
    camera->name = b.name;
    b = {};
    return 1;
}

void s3DiscardViewpoint() {
    state().backup = {};
}

bool s3HasViewpointBackup() {
    return state().backup.full;
}
