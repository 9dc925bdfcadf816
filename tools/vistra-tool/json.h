#pragma once
// A small JSON writer for the tool's machine-readable output.

#include <string>
#include <vector>

class JsonWriter {
public:
    // Containers: begin/end; inside an object every value is preceded by key().
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(const std::string& k);
    JsonWriter& value(const std::string& s);
    JsonWriter& value(const char* s); // null for a null pointer
    JsonWriter& value(double d);
    JsonWriter& value(long long i);
    JsonWriter& value(int i) { return value(static_cast<long long>(i)); }
    JsonWriter& value(bool b);
    JsonWriter& null();

    const std::string& text() const { return out_; }

private:
    void separate();
    std::string out_;
    std::vector<bool> first_; // per open container: no element written yet
    bool afterKey_ = false;
};

// The shortest text that reads back as the same double ("%g"-like for short values).
std::string formatNumber(double d);
