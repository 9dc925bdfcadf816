/*
 * Gives tests independent readings of exported files to compare against the model. External
 * programs run with their output captured to scratch files, and dxflib's callbacks are recorded
 * into counts and per-polyline flags, colours and vertices. A small tokenizer and parser turn VRML
 * text into a node tree in which USE shares the DEF'd node, and walk then places each shape's
 * faces and lines in world coordinates of the model's z-up frame. collect gathers the same
 * elements from the model through its links, and sameElements compares the two lists in order.
 */
#include "export_checks.h"

#include "geometry/matrix.h"
#include "platform/process.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

namespace export_checks {

// started stays false and status -1 when the process cannot be started. Otherwise the call blocks
// until the program exits, then reads both files whole.
ReaderRun runReader(const std::vector<std::string>& argv, const testing_support::TempDir& scratch) {
    ReaderRun run;
    const platform::ProcessStart start{
        .argv = argv, .stdoutFile = scratch.file("reader.out"), .stderrFile = scratch.file("reader.err")};
    platform::Process p = platform::startProcess(start);
    if (!p.valid()) return run;
    run.started = true;
    p.wait();
    run.status = p.exitCode();
    run.out = testing_support::readWhole(scratch.file("reader.out"));
    run.err = testing_support::readWhole(scratch.file("reader.err"));
    return run;
}

ReaderRun parseWithTovrmlx3d(const std::string& file, const testing_support::TempDir& scratch) {
    return runReader({"tovrmlx3d", file}, scratch);
}

ReaderRun auditWithEzdxf(const std::string& file, const testing_support::TempDir& scratch) {
    return runReader({"/usr/bin/python3", "-m", "ezdxf", "audit", file}, scratch);
}

// ---------------------------------------------------------------------------------------------------
// DXF through dxflib

namespace {
class DxfRecorder : public DL_CreationAdapter {
public:
    DxfRead read;
    void addPolyline(const DL_PolylineData& data) override {
        ++read.polylines;
        DxfPolyline p;
        p.flags = data.flags;
        p.color = getAttributes().getColor();
        read.entities.push_back(p);
    }
    // Every vertex is counted, but one met before any polyline is not attached to an entity.
    void addVertex(const DL_VertexData& data) override {
        ++read.vertices;
        if (read.entities.empty()) return;
        read.entities.back().vertices.push_back({data.x, data.y, data.z});
        read.entities.back().vertexColors.push_back(getAttributes().getColor());
    }
    void endSequence() override { ++read.sequenceEnds; }
};
} // namespace

DxfRead readWithDxflib(const std::string& file) {
    DxfRecorder recorder;
    DL_Dxf dxf;
    // ok is false when dxflib cannot read the file; the counts gathered up to then are returned
    // either way.
    recorder.read.ok = dxf.in(file, &recorder);
    return recorder.read;
}

// ---------------------------------------------------------------------------------------------------
// VRML evaluation

namespace {

struct Node;
using NodePtr = std::shared_ptr<Node>;
// A field's value: a run of numbers, a list of nodes, or a TRUE or FALSE word; the other members
// stay empty.
struct Value {
    std::vector<double> numbers;
    std::vector<NodePtr> nodes;
    std::string word;
};
struct Node {
    std::string type;
    std::map<std::string, Value> fields;
};

class Parser {
public:
    explicit Parser(const std::string& text) : text_(text) {}
    VrmlWorld world;
    std::vector<NodePtr> roots;

    // Reads top-level nodes until the text ends or a node lacks its opening brace.
    void parseFile() {
        while (!peek().empty()) {
            NodePtr n = parseNode();
            if (!n) break;
            roots.push_back(n);
        }
    }

private:
    // peek leaves the token's end in after_, so next commits exactly the token it just looked at.
    std::string next() {
        std::string t = peek();
        pos_ = after_;
        return t;
    }
    // Commas count as blanks, and '#' starts a comment to the end of the line, which also skips
    // the '#VRML' header. Braces and brackets are single tokens, any other token runs to the next
    // blank or delimiter, and "" means end of text.
    std::string peek() {
        std::size_t i = pos_;
        for (;;) {
            while (i < text_.size() &&
                   (std::isspace(static_cast<unsigned char>(text_[i])) || text_[i] == ','))
                ++i;
            if (i < text_.size() && text_[i] == '#') {
                while (i < text_.size() && text_[i] != '\n')
                    ++i;
                continue;
            }
            break;
        }
        if (i >= text_.size()) {
            after_ = i;
            return "";
        }
        if (std::string("{}[]").find(text_[i]) != std::string::npos) {
            after_ = i + 1;
            return std::string(1, text_[i]);
        }
        std::size_t j = i;
        while (j < text_.size() && !std::isspace(static_cast<unsigned char>(text_[j])) &&
               std::string("{}[],#").find(text_[j]) == std::string::npos)
            ++j;
        after_ = j;
        return text_.substr(i, j - i);
    }
    // True only if strtod consumes the whole token, so "1.5" counts but "1.5x" and "TRUE" do not.
    static bool isNumber(const std::string& t, double* value = nullptr) {
        if (t.empty()) return false;
        char* end = nullptr;
        const double v = std::strtod(t.c_str(), &end);
        if (value) *value = v;
        return end && *end == '\0';
    }
    void problem(const std::string& what) { world.problems.push_back(what); }

    NodePtr parseNode() {
        const std::string t = next();
        // The node is stored in defs_ only after it is parsed, so a USE of the name inside its own
        // body is reported as USE before DEF. A second DEF is reported but still replaces the
        // first.
        if (t == "DEF") {
            const std::string name = next();
            if (!isValidVrmlName(name)) problem("invalid DEF name " + name);
            if (defs_.count(name)) problem("DEF twice: " + name);
            world.defNames.push_back(name);
            NodePtr n = parseNode();
            defs_[name] = n;
            return n;
        }
        if (t == "USE") {
            const std::string name = next();
            auto it = defs_.find(name);
            // An unknown name yields an empty node with no type, which walk passes over.
            if (it == defs_.end()) {
                problem("USE before DEF: " + name);
                return std::make_shared<Node>();
            }
            return it->second;
        }
        auto n = std::make_shared<Node>();
        n->type = t;
        if (next() != "{") {
            problem("no '{' after " + t);
            return nullptr;
        }
        // Each field is a name token followed by its value; the closing brace is consumed after
        // the loop.
        while (!peek().empty() && peek() != "}") {
            const std::string field = next();
            n->fields[field] = parseValue();
        }
        next();
        return n;
    }

    // A bracketed list may mix numbers and nodes and stops early at a node that fails. A bare run
    // of numbers such as 'translation 1 2 3' gathers all three, and anything else is read as a
    // single node.
    Value parseValue() {
        Value v;
        double d;
        if (peek() == "[") {
            next();
            while (!peek().empty() && peek() != "]") {
                if (isNumber(peek(), &d)) {
                    v.numbers.push_back(d);
                    next();
                } else if (NodePtr n = parseNode()) {
                    v.nodes.push_back(n);
                } else {
                    break;
                }
            }
            next();
        } else if (isNumber(peek())) {
            while (isNumber(peek(), &d)) {
                v.numbers.push_back(d);
                next();
            }
        } else if (peek() == "TRUE" || peek() == "FALSE") {
            v.word = next();
        } else if (NodePtr n = parseNode()) {
            v.nodes.push_back(n);
        }
        return v;
    }

    const std::string& text_;
    std::size_t pos_ = 0;
    std::size_t after_ = 0;
    std::map<std::string, NodePtr> defs_;
};

// 4x4 matrices for column vectors, row by row.
using Mat = std::array<std::array<double, 4>, 4>;
Mat identity() {
    Mat m{};
    for (int i = 0; i < 4; ++i)
        m[i][i] = 1;
    return m;
}
Mat product(const Mat& a, const Mat& b) {
    Mat m{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                m[i][j] += a[i][k] * b[k][j];
    return m;
}
// A Transform's own matrix: scale first, then the rotation about its axis (right-handed), then
// the translation.
Mat transformOf(const Node& n) {
    Mat t = identity(), r = identity(), s = identity();
    auto field = [&](const char* name) -> const std::vector<double>* {
        auto it = n.fields.find(name);
        return it == n.fields.end() ? nullptr : &it->second.numbers;
    };
    if (auto v = field("translation"); v && v->size() == 3)
        for (int i = 0; i < 3; ++i)
            t[i][3] = (*v)[i];
    if (auto v = field("scale"); v && v->size() == 3)
        for (int i = 0; i < 3; ++i)
            s[i][i] = (*v)[i];
    if (auto v = field("rotation"); v && v->size() == 4) {
        double x = (*v)[0], y = (*v)[1], z = (*v)[2];
        const double len = std::sqrt(x * x + y * y + z * z);
        x /= len, y /= len, z /= len;
        const double c = std::cos((*v)[3]), si = std::sin((*v)[3]), k = 1 - c;
        // Axis-angle rotation: for axis (0, 0, 1) and angle π/2, c = 0, si = 1 and k = 1. That
        // gives rows (0, -1, 0) and (1, 0, 0), which turn (1, 0, 0) into (0, 1, 0).
        r[0] = {k * x * x + c, k * x * y - si * z, k * x * z + si * y, 0};
        r[1] = {k * x * y + si * z, k * y * y + c, k * y * z - si * x, 0};
        r[2] = {k * x * z - si * y, k * y * z + si * x, k * z * z + c, 0};
    }
    return product(t, product(r, s));
}

void walk(const Node& n, const Mat& m, VrmlWorld& world, int depth) {
    // The depth bound stops runaway recursion through deeply nested or repeatedly used nodes.
    if (depth > 400) return;
    if (n.type == "Group" || n.type == "Transform") {
        // A Transform's matrix is multiplied on the right of its parent's, so its own transform
        // acts on points before the enclosing ones; a Group passes its parent's matrix unchanged.
        const Mat local = n.type == "Transform" ? product(m, transformOf(n)) : m;
        auto it = n.fields.find("children");
        if (it != n.fields.end())
            for (const NodePtr& c : it->second.nodes)
                walk(*c, local, world, depth + 1);
        return;
    }
    if (n.type != "Shape") return;
    auto g = n.fields.find("geometry");
    if (g == n.fields.end() || g->second.nodes.empty()) return;
    const Node& geometry = *g->second.nodes.front();
    auto coord = geometry.fields.find("coord");
    auto index = geometry.fields.find("coordIndex");
    if (coord == geometry.fields.end() || coord->second.nodes.empty() || index == geometry.fields.end())
        return;
    // operator[] inserts an empty point field when none exists, and then every index is reported
    // out of range.
    const std::vector<double>& pts = coord->second.nodes.front()->fields["point"].numbers;
    Element e;
    e.line = geometry.type == "IndexedLineSet";
    // A negative index closes the current element, keeping its kind; an index whose triple lies
    // past the point list is reported and skipped.
    for (double d : index->second.numbers) {
        const int i = static_cast<int>(d);
        if (i < 0) {
            world.elements.push_back(e);
            e.points.clear();
            continue;
        }
        if (static_cast<std::size_t>(3 * i + 2) >= pts.size()) {
            world.problems.push_back("index out of range");
            continue;
        }
        // The point is made homogeneous with w = 1 so the matrix's fourth column adds the
        // translation.
        const double p[4] = {pts[3 * i], pts[3 * i + 1], pts[3 * i + 2], 1};
        double w[3] = {0, 0, 0};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k)
                w[r] += m[r][k] * p[k];
        // The file's y-up frame back into the model's z-up frame.
        e.points.push_back({w[0], -w[2], w[1]});
    }
    // A last element not closed by a negative index is still kept.
    if (!e.points.empty()) world.elements.push_back(e);
}

} // namespace

VrmlWorld evaluateVrml(const std::string& text) {
    Parser parser(text);
    parser.parseFile();
    // The world starts with the names and problems the parser found; walking adds the elements.
    VrmlWorld world = parser.world;
    for (const NodePtr& n : parser.roots)
        walk(*n, identity(), world, 0);
    return world;
}

// ---------------------------------------------------------------------------------------------------
// The model's side

namespace {
// m is the matrix from g to the world along the current path, and groups below several links are
// visited once per path.
void collect(const D3Group* g, const D3Matrix& m, bool facesFirst, std::vector<Element>& out) {
    auto add = [&](const D3Face& f) {
        Element e;
        e.line = f.shape == D3_SHAPE_POLYLINE;
        for (const D3Point& p : f.points) {
            const D3Vector w = d3TransformPoint({p.x, p.y, p.z}, m);
            e.points.push_back({w.x, w.y, w.z});
        }
        out.push_back(e);
    };
    for (const D3Face& f : g->faces)
        if (!facesFirst || f.shape != D3_SHAPE_POLYLINE) add(f);
    if (facesFirst)
        for (const D3Face& f : g->faces)
            if (f.shape == D3_SHAPE_POLYLINE) add(f);
    for (const auto& link : g->children)
        collect(link->child, d3MatrixMultiply(link->matrix, m), facesFirst, out);
}
} // namespace

std::vector<Element> modelElements(const std::vector<D3Group*>& tops, bool facesFirst) {
    std::vector<Element> out;
    for (const D3Group* g : tops)
        collect(g, d3MatrixIdentity(), facesFirst, out);
    return out;
}

ModelCounts modelCounts(const std::vector<D3Group*>& tops) {
    ModelCounts c;
    for (const Element& e : modelElements(tops, false)) {
        ++c.elements;
        c.points += static_cast<int>(e.points.size());
    }
    return c;
}

::testing::AssertionResult sameElements(const std::vector<Element>& expected,
                                        const std::vector<Element>& actual, double tolerance) {
    // The lists must match in length and order, and only the first difference found is reported.
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure()
               << expected.size() << " elements expected, " << actual.size() << " found";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Element& a = expected[i];
        const Element& b = actual[i];
        if (a.line != b.line) return ::testing::AssertionFailure() << "element " << i << ": kind differs";
        if (a.points.size() != b.points.size())
            return ::testing::AssertionFailure() << "element " << i << ": " << a.points.size()
                                                 << " points expected, " << b.points.size() << " found";
        for (std::size_t k = 0; k < a.points.size(); ++k)
            for (int c = 0; c < 3; ++c)
                if (std::fabs(a.points[k][c] - b.points[k][c]) > tolerance * (1 + std::fabs(a.points[k][c])))
                    return ::testing::AssertionFailure()
                           << "element " << i << " point " << k << " coordinate " << c << ": expected "
                           << a.points[k][c] << ", found " << b.points[k][c];
    }
    return ::testing::AssertionSuccess();
}

bool isValidVrmlName(const std::string& name) {
    static const char* const kReserved[] = {"DEF",     "EXTERNPROTO", "FALSE",        "IS",   "NULL",
                                            "PROTO",   "ROUTE",       "TO",           "TRUE", "USE",
                                            "eventIn", "eventOut",    "exposedField", "field"};
    if (name.empty()) return false;
    for (const char* r : kReserved)
        if (name == r) return false;
    const unsigned char first = static_cast<unsigned char>(name[0]);
    if ((first >= '0' && first <= '9') || first == '+' || first == '-') return false;
    // Bytes from 0x80 up pass this test, so UTF-8 names are accepted; for example '1a', 'a.b' and
    // 'USE' are refused.
    for (unsigned char c : name)
        if (c <= 0x20 || c == 0x7f ||
            std::string("\"#',.[\\]{}").find(static_cast<char>(c)) != std::string::npos)
            return false;
    return true;
}

} // namespace export_checks
