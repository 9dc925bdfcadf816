#pragma once
// What a change did to the scene model, kept so that it can be taken back and done again. While a log
// is open, scenes and objects that are freed are not freed but kept by the log; at its close the log
// compares the model with how it was at its opening: the scene table and the list of objects (which
// records, in which order) and the values of every record that was there before (references, camera
// values, times, light lists, the automatic-name counters). Undo puts back the very records (same
// address, serial and place), so every handle to them is good again and a scene file written after
// undo is the file written before. The model is small (at most S3_MAX_SCENES scenes and the objects
// they refer to), so the log takes its copy of the values at the opening; a model's geometry belongs
// to the geometry model and its own change log.
//
// Logs are taken back strictly in the reverse order they were made (an undo stack).

#include <cstddef>
#include <memory>

class S3ChangeLog {
public:
    struct Data;
    explicit S3ChangeLog(std::unique_ptr<Data> data);
    ~S3ChangeLog(); // frees the records it keeps (deleted ones after the change, made ones after undo)
    S3ChangeLog(const S3ChangeLog&) = delete;
    S3ChangeLog& operator=(const S3ChangeLog&) = delete;

    bool empty() const;
    // Scenes were made, deleted or moved: which scene is shown must follow.
    bool scenesMoved() const;
    std::size_t bytes() const;
    // Back to the model before the change; again to the model after it. False, and nothing changed,
    // when the model is not as the log left it (the table or the objects changed outside any log, or
    // a record it changes is gone): the log must be dropped then.
    bool undo();
    bool redo();

private:
    std::unique_ptr<Data> data_;
};

// Opens a log; opening while one is open nests (the inner changes go into the outer log).
void s3BeginChangeLog();
// Closes the log opened last: the outermost close hands back the log, or null when nothing changed
// or the model was emptied (s3Initialize) while it was open; an inner close hands back null.
std::unique_ptr<S3ChangeLog> s3EndChangeLog();
bool s3ChangeLogOpen();
