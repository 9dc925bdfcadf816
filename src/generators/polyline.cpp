/*
 * Keeps the polyline window's vertex table and its text fields in step, and builds from the table
 * a group holding one polyline face. The table has a count and a 1-based current vertex; the
 * fields show that vertex to three decimals. Each move (up, down, next) first reads the count
 * field, then stores the fields into the current vertex, then moves and shows the new one, so an
 * edit is kept on moving. lineCreate stores the fields last and goes through the shared name, root
 * and link steps of the creation sequence.
 */
#include "generators/polyline.h"

#include "env/config/message_catalogue.h"
#include "geometry/model.h"
#include "platform/ui.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr const char* kAskCount = "いくつ？";

// The whole text as a number (blanks around it allowed), else null.
std::optional<double> number(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    // strtod accepts "inf" and "nan"; isfinite refuses them, as it does text with no number at its
    // start or out of range.
    if (end == begin || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    while (*end == ' ' || *end == '\t')
        ++end;
    // Anything left after trailing blanks, as in "3x", makes the whole text no number.
    if (*end != '\0') return std::nullopt;
    return v;
}

// A coordinate field that is no number counts as 0.
double coordinate(const std::string& text) { return number(text).value_or(0.0); }

std::string fixed3(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.3lf", v);
    return buffer;
}

void setCount(LineTable& table, int count) {
    // Vertices beyond the old count start at the origin, as "次入力" appends them.
    for (int i = table.count; i < count; ++i)
        table.vertices[static_cast<std::size_t>(i)] = {0, 0, 0};
    table.count = count;
    // current is pulled back inside a smaller count; with a count of 0 it is left as it was.
    if (table.current > count && count > 0) table.current = count;
}

} // namespace

LineTable& lineTable() {
    static LineTable table;
    return table;
}

void lineTableClear(LineTable& table) {
    table.vertices.fill({0, 0, 0});
    table.count = 0;
    table.current = 1;
}

void lineTableOpen(LineTable& table) {
    table.name = "group001";
    table.current = 1;
}

void lineShow(const LineTable& table, LineFields& fields) {
    fields.count = std::to_string(table.count);
    // A current vertex outside 1..count, as after the table is cleared, shows "?" in each
    // coordinate.
    if (table.current < 1 || table.current > table.count) {
        fields.x = fields.y = fields.z = "?";
        return;
    }
    const D3Vector& v = table.vertices[static_cast<std::size_t>(table.current - 1)];
    fields.x = fixed3(v.x);
    fields.y = fixed3(v.y);
    fields.z = fixed3(v.z);
}

int lineSegmentCount(const LineTable& table) {
    int segments = 0;
    for (int i = 1; i < table.count; ++i) {
        const D3Vector& a = table.vertices[static_cast<std::size_t>(i - 1)];
        const D3Vector& b = table.vertices[static_cast<std::size_t>(i)];
        // Consecutive equal vertices make no segment: (0,0,0), (0,0,0), (1,0,0) count one.
        if (a.x != b.x || a.y != b.y || a.z != b.z) ++segments;
    }
    return segments;
}

bool lineReadCount(LineTable& table, LineFields& fields) {
    const std::optional<double> value = number(fields.count);
    if (!value || *value < 1) {
        z3Message(5335);
        fields.count = kAskCount;
        return false;
    }
    // The min keeps huge values inside int before the cast, which truncates: 2.7 gives 2.
    int count = static_cast<int>(std::min(*value, 1e9));
    if (count > LINE_MAX_VERTICES) {
        z3Message(5336, LINE_MAX_VERTICES);
        count = LINE_MAX_VERTICES;
        fields.count = std::to_string(count);
    }
    setCount(table, count);
    return true;
}

void lineCountLeft(LineTable& table, LineFields& fields) {
    const std::optional<double> value = number(fields.count);
    if (!value) return; // "いくつ？" or nothing yet: the buttons ask again
    // Negative values clamp to -1, which passes the question below but then changes nothing.
    int count = static_cast<int>(std::clamp(*value, -1.0, 1e9));
    if (count == table.count) return;
    // A single vertex is refused while the field is being left, and the field asks again.
    if (count == 1) {
        z3Message(5337);
        fields.count = kAskCount;
        return;
    }
    if (count > LINE_MAX_VERTICES) {
        z3Message(5336, LINE_MAX_VERTICES);
        count = LINE_MAX_VERTICES;
        fields.count = std::to_string(count);
        if (count == table.count) return;
    }
    // With two or more vertices, Cancel on the question restores the count field to the table's
    // count.
    if (table.count >= 2 &&
        uiMessageBox("途中で総数を変更すると、データの一貫性が失われます", "疑惑", MbButtons::OkCancel,
                     MbIcon::Question) == MbAnswer::Cancel) {
        fields.count = std::to_string(table.count);
        return;
    }
    if (count < 0) return;
    setCount(table, count);
}

void lineStore(LineTable& table, const LineFields& fields) {
    // current beyond LINE_MAX_VERTICES would index past the table; storing past count grows count
    // to current.
    if (table.current < 1 || table.current > LINE_MAX_VERTICES) return;
    table.vertices[static_cast<std::size_t>(table.current - 1)] = {coordinate(fields.x), coordinate(fields.y),
                                                                   coordinate(fields.z)};
    if (table.current > table.count) table.count = table.current;
}

bool lineUp(LineTable& table, LineFields& fields) {
    if (!lineReadCount(table, fields)) return false;
    lineStore(table, fields);
    // Up wraps from the last vertex to the first; down wraps from the first to the last.
    table.current = table.current >= table.count ? 1 : table.current + 1;
    lineShow(table, fields);
    return true;
}

bool lineDown(LineTable& table, LineFields& fields) {
    if (!lineReadCount(table, fields)) return false;
    lineStore(table, fields);
    table.current = table.current <= 1 ? table.count : table.current - 1;
    lineShow(table, fields);
    return true;
}

bool lineNext(LineTable& table, LineFields& fields) {
    if (!lineReadCount(table, fields)) return false;
    lineStore(table, fields);
    // At the maximum, next stays on the last vertex; below it, stepping past count appends a
    // vertex at the origin.
    if (table.current >= LINE_MAX_VERTICES) {
        z3Message(5336, LINE_MAX_VERTICES);
        table.current = LINE_MAX_VERTICES;
    } else {
        ++table.current;
        if (table.current > table.count) setCount(table, table.current);
    }
    lineShow(table, fields);
    return true;
}

bool lineDelete(LineTable& table, LineFields& fields) {
    // With fewer than three vertices nothing is deleted, so at least two remain.
    if (table.count < 3) return false;
    // current is clamped first; the vertices after it shift down by one.
    const std::size_t at = static_cast<std::size_t>(std::clamp(table.current, 1, table.count) - 1);
    for (std::size_t i = at; i + 1 < static_cast<std::size_t>(table.count); ++i)
        table.vertices[i] = table.vertices[i + 1];
    --table.count;
    if (table.current > table.count) table.current = table.count;
    lineShow(table, fields);
    return true;
}

LineOkResult lineCreate(LineTable& table, const LineFields& fields, const CreateOptions& options) {
    // The fields are stored before any check, so the shown vertex counts even when creation fails.
    lineStore(table, fields);
    if (table.count < 2) return LineOkResult::TooFew;
    std::string name = table.name;
    // The name is trimmed in a copy, written back to the table only once the group is linked.
    if (checkNewGroupName(name) != CreateResult::Created) return LineOkResult::Failed;
    if (noRootToLinkUnder(options)) return LineOkResult::Failed;
    D3Group* group = d3CreateGroup(name, D3_GROUP_ORDINARY, "unknown");
    if (!group) {
        z3Message(1306, "(null)");
        uiMessageBox("誤", "", MbButtons::Ok, MbIcon::Exclamation);
        return LineOkResult::Failed;
    }
    D3FaceRecord line;
    line.shape = D3_SHAPE_POLYLINE;
    for (int i = 0; i < table.count; ++i) {
        const D3Vector& v = table.vertices[static_cast<std::size_t>(i)];
        D3Point p;
        p.x = v.x;
        p.y = v.y;
        p.z = v.z;
        line.points.push_back(p);
    }
    d3AddFace(group, std::move(line));
    // A group that cannot be linked is deleted, so no parentless group is left behind.
    if (linkUnderRoot(group, options) != CreateResult::Created) {
        d3DeleteGroup(group);
        return LineOkResult::Failed;
    }
    table.name = name;
    return LineOkResult::Created;
}
