#pragma once
// What a change to the model did, kept so that it can be taken back and done again without a copy of
// the model. While a log is open, the model's own functions note their changes in it:
// - links made, deleted or led to another child (d3CreateLink, d3DeleteLink, d3SetLinkChild);
// - groups made or deleted (d3CreateGroup, the d3Delete* functions);
// - link matrices (d3SetLinkMatrix), noted with the value before the first change;
// - faces put into a group or taken out of it (d3AddFace and its kin, d3RemoveFace, d3RemoveAllFaces),
//   except in groups made while the log is open, which undo takes out whole;
// - what code edits in place: it calls d3NoteFaceLook / d3NoteGroupLook before it changes a face's
//   material, flags or colour, or a group's material, texture, type or GROUP arguments, and
//   d3NoteFacePoints before it changes a face's points (reversed, moved, replaced).
// A deleted group, link or face is not freed while a log is open: the log keeps it, detached, with its
// places in the table and in its parents' and children's lists (a face: the face before it in its
// group's list), so that undo puts back the very record (same address, serial, name and place) and
// every handle to it is good again. Undo and redo recompute the boxes of the groups whose faces they
// touched.
//
// Logs are taken back strictly in the reverse order they were made (an undo stack): a log's undo
// expects the model as its redo (or the change itself) left it.

#include "geometry/model.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class D3ChangeLog {
public:
    D3ChangeLog();
    ~D3ChangeLog(); // frees the records it keeps detached (deleted ones after the change, made ones after undo)
    D3ChangeLog(const D3ChangeLog&) = delete;
    D3ChangeLog& operator=(const D3ChangeLog&) = delete;

    bool empty() const;
    // Memory the log holds: its entries and the detached records it keeps (faces and points included).
    std::size_t bytes() const;
    // Back to the model before the change; again to the model after it. False, and nothing changed,
    // when the log is not in the state for it, or when the model lost records since the log was made
    // in a way no log saw (it was emptied, or something was freed outside any log): its handles may
    // be stale then, and the log must be dropped.
    bool undo();
    bool redo();
    bool replayable() const;
    // Takes the later log's changes into this one (a run of slider steps becomes one step).
    void absorb(D3ChangeLog& later);

    struct Look;  // a face's or group's values
    struct Shape; // a face's whole record (points and all) before and after
    struct Op;   // one change of the graph or the table
    struct Internal;

private:
    friend struct Internal;
    std::vector<std::unique_ptr<Op>> ops_;
    struct MatrixChange {
        D3Matrix before, after;
    };
    std::unordered_map<D3Link*, MatrixChange> matrices_;
    std::vector<D3Link*> matrixOrder_;
    std::unordered_map<D3Face*, std::pair<std::unique_ptr<Look>, std::unique_ptr<Look>>> faces_;
    std::vector<D3Face*> faceOrder_;
    std::unordered_map<D3Group*, std::pair<std::unique_ptr<Look>, std::unique_ptr<Look>>> groups_;
    std::vector<D3Group*> groupOrder_;
    std::unordered_map<D3Face*, std::unique_ptr<Shape>> shapes_;
    // Groups made while the log was open: their faces come and go with them, unnoted.
    std::unordered_set<const D3Group*> madeGroups_;
    bool done_ = true;
    std::size_t bytes_ = 0;
    std::uint64_t epoch_ = 0;  // the model's count of unlogged frees when the log closed
    bool voided_ = false;      // the model was emptied while the log was open: nothing in it counts
};

// Opens a log; opening while one is open nests (the inner changes go into the outer log).
void d3BeginChangeLog();
// Closes the log opened last: the outermost close hands back the log (its "after" values read now),
// an inner close hands back null.
std::unique_ptr<D3ChangeLog> d3EndChangeLog();
bool d3ChangeLogOpen();

// Before changing a face's look (material, texture, flags, colour) or a group's (material, texture,
// type, GROUP arguments) in place. Nothing without an open log.
void d3NoteFaceLook(D3Face* face);
void d3NoteGroupLook(D3Group* group);
// Before changing a face's points (or any other part of its record) in place: undo puts the whole
// record back and recomputes the box of `group` (the face's group). Nothing without an open log.
void d3NoteFacePoints(D3Group* group, D3Face* face);
