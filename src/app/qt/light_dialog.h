#pragma once
// The light dialog ("光源設定"): the sun from place and time, the light being edited, and the light
// unit's list with its file, over the window-free functions of app/core/light_window.h.

#include "app/core/light_window.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
struct S3Scene;

class CLightDialog : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        std::function<S3Scene*()> scene; // the current scene, null for a geometry file
        std::function<void()> redraw;
        std::function<void()> changed; // the scene file has unsaved work
        // Runs the change as one undo step with this label. Null: it just runs.
        std::function<void(const std::string& label, const std::function<void()>& change)> record;
        std::function<std::string(bool save, const std::string& title)> askFile; // "" when cancelled
    };
    explicit CLightDialog(Hooks hooks, QWidget* parent = nullptr);

    void open();
    LightSunFields sunFields() const;
    void setSunFields(const LightSunFields& fields);
    LightEditFields editFields() const;
    void setEditFields(const LightEditFields& fields);
    const LightUnit& unit() const { return unit_; }
    const std::string& currentFile() const { return file_; }

    // "計算実行": the position fields take the sun's light position; false after a message.
    bool compute();
    // The list: the edited light appended, put in place of the chosen one, or the chosen one removed.
    bool addLight();
    bool replaceLight();
    void removeLight();
    // The unit as the scene's lights (and the date as the scene date); false after a message.
    bool apply();
    // Files: with the name given (the dialogs' work without the dialogs).
    bool loadFile(const std::string& file);
    bool saveFile(const std::string& file);

private:
    void fillList();
    bool readSunInto(SunSetting& setting);

    Hooks hooks_;
    LightUnit unit_;
    std::string file_;
    QLineEdit* latitude_ = nullptr;
    QLineEdit* longitude_ = nullptr;
    QLineEdit* month_ = nullptr;
    QLineEdit* day_ = nullptr;
    QLineEdit* hour_ = nullptr;
    QLineEdit* minute_ = nullptr;
    QCheckBox* accurate_ = nullptr;
    QLineEdit* year_ = nullptr;
    QLineEdit* zone_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLineEdit* position_[3] = {};
    QLineEdit* colour_[3] = {};
    QListWidget* list_ = nullptr;
};
