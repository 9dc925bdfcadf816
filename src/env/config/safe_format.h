#pragma once
// printf-style formatting of texts that come from files (the message catalogue): every conversion is
// checked against the argument actually passed, "%n" is never honoured, and widths are bounded.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class MsgArg {
public:
    enum class Kind { Int, Double, Text };

    MsgArg(int v) : kind_(Kind::Int), i_(v) {}
    MsgArg(long v) : kind_(Kind::Int), i_(v) {}
    MsgArg(long long v) : kind_(Kind::Int), i_(v) {}
    MsgArg(unsigned v) : kind_(Kind::Int), i_(v) {}
    MsgArg(unsigned long v) : kind_(Kind::Int), i_(static_cast<long long>(v)) {}
    MsgArg(char v) : kind_(Kind::Int), i_(static_cast<unsigned char>(v)) {}
    MsgArg(double v) : kind_(Kind::Double), d_(v) {}
    MsgArg(float v) : kind_(Kind::Double), d_(v) {}
    MsgArg(const char* v) : kind_(Kind::Text), s_(v ? v : "(null)") {}
    MsgArg(const std::string& v) : kind_(Kind::Text), s_(v) {}

    Kind kind() const { return kind_; }
    long long asInt() const;
    double asDouble() const;
    const std::string& text() const { return s_; }

private:
    Kind kind_;
    long long i_ = 0;
    double d_ = 0;
    std::string s_;
};

// The formatted text, or null when the format does not fit the arguments (a text conversion for a
// number or the reverse, fewer arguments than conversions, an unknown or forbidden conversion).
// Numbers convert between integer and floating conversions. Extra arguments are ignored.
std::optional<std::string> safeFormat(const std::string& format, const std::vector<MsgArg>& args);
