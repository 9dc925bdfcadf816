/*
 * Appends JSON text to one string in call order. Every value and container opening calls
 * separate(), which inserts the commas. first_ holds one flag per open container. afterKey_ marks
 * that a key and its colon were just written, so the next value gets no comma. End calls pop
 * first_, so each needs a matching begin.
 */
#include "json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // At the top level, with no container open, nothing is inserted.
    if (!first_.empty()) {
        // For [1,2] the first value finds the flag true and clears it; the second finds it false
        // and adds the comma.
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
}

JsonWriter& JsonWriter::beginObject() {
    separate();
    out_ += '{';
    first_.push_back(true);
    return *this;
}
JsonWriter& JsonWriter::endObject() {
    out_ += '}';
    first_.pop_back();
    return *this;
}
JsonWriter& JsonWriter::beginArray() {
    separate();
    out_ += '[';
    first_.push_back(true);
    return *this;
}
JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    first_.pop_back();
    return *this;
}
JsonWriter& JsonWriter::key(const std::string& k) {
    // A key is written as a string value, so it gets the same comma handling and escaping.
    value(k);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(const std::string& s) {
    separate();
    out_ += '"';
    // Reading bytes as unsigned keeps UTF-8 bytes at 0x80 and above out of the control-character
    // test, so they pass through unchanged.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out_ += buf;
            } else {
                out_ += static_cast<char>(c);
            }
        }
    }
    out_ += '"';
    return *this;
}

JsonWriter& JsonWriter::value(const char* s) { return s ? value(std::string(s)) : null(); }

JsonWriter& JsonWriter::value(double d) {
    // NaN fails isfinite as well and is also written as null.
    if (!std::isfinite(d)) return null(); // JSON has no infinities
    separate();
    out_ += formatNumber(d);
    return *this;
}

JsonWriter& JsonWriter::value(long long i) {
    separate();
    out_ += std::to_string(i);
    return *this;
}

JsonWriter& JsonWriter::value(bool b) {
    separate();
    out_ += b ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    out_ += "null";
    return *this;
}

std::string formatNumber(double d) {
    char buf[40];
    // Forty characters hold the longest shortest-form double.
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}
