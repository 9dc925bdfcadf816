#pragma once
// A clean scene model and geometry model for each test, with boxes recorded, a small catalogue for
// the numbered messages, and a geometry loader that makes one group per file name.

#include "env/store/datastore.h"
#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "image/image.h"
#include "scene/scene.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

struct SceneTest : ::testing::Test {
    testing_support::CleanState clean;
    std::vector<std::string> loaded; // the paths the geometry loader was asked for

    void SetUp() override {
        z3LoadMessageText("E 1326 報告:%s\n"
                          "W 3349 視点のバックアップは既に使われています。\n"
                          "W 3350 視点のバックアップの名称に異常があります。cam[%s](l=%d)\n"
                          "W 3351 異常[%s](長さ_%d_)\n"
                          "W 3397 光源グループの光源は%d個までです。\n");
        d3Initialize();
        s3Initialize();
        dbReset();
        // Absolute names are used as they stand, so the loader sees exactly the name given.
        dbSetLoaders({nullptr, [this](const std::string& path) -> std::vector<D3Group*> {
                          loaded.push_back(path);
                          if (path.find("missing") != std::string::npos) return {};
                          if (D3Group* g = d3FindGroup(path)) return {g}; // the same file is not read twice
                          D3Group* top = d3CreateGroup(path, D3_GROUP_ORDINARY, "unknown");
                          d3CreateLink(top, d3CreateGroup(path + ".child", D3_GROUP_ORDINARY, "unknown"));
                          return {top};
                      }});
        s3SetImageLoader([](const std::string& file) -> std::shared_ptr<RgbaImage> {
            if (file.find("missing") != std::string::npos) return nullptr;
            auto image = std::make_shared<RgbaImage>();
            image->width = image->height = 1;
            image->pixels.assign(1, 0);
            return image;
        });
    }
    void TearDown() override {
        s3SetImageLoader(nullptr);
        s3Initialize();
        dbSetLoaders({});
        dbReset();
        d3Terminate();
    }

    const std::vector<MessageBoxRequest>& boxes() const { return clean.ui.boxes; }

    static bool alive(const S3Object* o) { return o && s3IsObjectAlive(o, o->serial); }
};
