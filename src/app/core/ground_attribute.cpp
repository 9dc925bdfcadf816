/*
 * Reads and toggles the ground marker among a group's strings for the three-state box.
 * groundBoxFor only reads, while groundBoxClicked adds the marker on a click to checked and
 * removes it on a click to the third state. It notes a model change and detaches the group's file
 * group only when the strings actually changed, and answers every other case with a message.
 */
#include "app/core/ground_attribute.h"

#include "app/core/transform_edit.h"
#include "env/config/message_catalogue.h"
#include "geometry/change_log.h"
#include "platform/ui.h"
#include "scenefile/geometry_file.h"

#include <algorithm>

// A group without a string list has no marker; a match must be the whole string, so "&GROUNDX"
// does not count.
bool hasGroundMarker(const D3Group* group) {
    const D3StringList* list = d3GetGroupStrings(group);
    return list &&
           std::find(list->strings.begin(), list->strings.end(), GROUND_MARKER) != list->strings.end();
}

GroundBox groundBoxFor(const AssignTarget& target) {
    if (target.mode != SELECT_GROUP || !target.group) return GroundBox::Indeterminate;
    return hasGroundMarker(target.group) ? GroundBox::Checked : GroundBox::Unchecked;
}

GroundBox groundBoxClicked(const AssignTarget& target, GroundBox afterClick) {
    // A target of mode 0 gets message 3014 and the third state before any group is looked at.
    if (target.mode == 0) {
        z3Message(3014);
        return GroundBox::Indeterminate;
    }
    D3Group* group = target.mode == SELECT_GROUP ? target.group : nullptr;
    switch (afterClick) {
    case GroundBox::Checked:
        if (!group) break;
        // Marked once, however often the box is checked.
        if (!hasGroundMarker(group)) {
            if (!d3AppendGroupString(group, GROUND_MARKER)) {
                uiMessageBox("!ui", "地面の属性");
                // The box falls back to unchecked when the marker could not be added.
                return GroundBox::Unchecked;
            }
            d3NoteModelChange();
            i3DetachFileGroup(group);
        }
        return GroundBox::Checked;
    case GroundBox::Indeterminate: {
        if (!group) break;
        D3StringList* list = d3GetGroupStrings(group);
        if (!list) {
            uiMessageBox("!ui", "地面の属性");
            return GroundBox::Unchecked;
        }
        auto& strings = list->strings;
        // The one marker goes and the later arguments move up by one.
        const auto marker = std::find(strings.begin(), strings.end(), std::string(GROUND_MARKER));
        if (marker == strings.end()) {
            z3Message(3301);
            return GroundBox::Unchecked;
        }
        d3NoteGroupLook(group);
        strings.erase(marker);
        d3NoteModelChange();
        i3DetachFileGroup(group);
        return GroundBox::Unchecked;
    }
    case GroundBox::Unchecked:
        break;
    }
    // Only a group selection has a ground attribute.
    z3Message(3300);
    return GroundBox::Indeterminate;
}
