#include "env/config/safe_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

long long MsgArg::asInt() const {
    if (kind_ == Kind::Int) return i_;
    if (std::isnan(d_)) return 0;
    // Clamp before converting: an out-of-range double-to-integer conversion is undefined.
    if (d_ >= 9.2e18) return std::numeric_limits<long long>::max();
    if (d_ <= -9.2e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(d_);
}

double MsgArg::asDouble() const { return kind_ == Kind::Int ? static_cast<double>(i_) : d_; }

namespace {
// Widths and precisions beyond this are refused: a catalogue line cannot ask for megabytes of padding.
constexpr int kMaxWidth = 512;

bool readNumber(const std::string& f, std::size_t& i, int& out) {
    int v = 0;
    bool any = false;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        v = v * 10 + (f[i] - '0');
        if (v > kMaxWidth) return false;
        any = true;
        ++i;
    }
    out = any ? v : -1;
    return true;
}

template <typename T> void appendFormatted(std::string& out, const std::string& spec, T value) {
    char buf[kMaxWidth * 2 + 400];
    int n = std::snprintf(buf, sizeof buf, spec.c_str(), value);
    if (n > 0) out.append(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
}
} // namespace

std::optional<std::string> safeFormat(const std::string& f, const std::vector<MsgArg>& args) {
    std::string out;
    std::size_t next = 0;
    auto takeArg = [&]() -> const MsgArg* { return next < args.size() ? &args[next++] : nullptr; };

    for (std::size_t i = 0; i < f.size();) {
        char c = f[i];
        if (c != '%') {
            out.push_back(c);
            ++i;
            continue;
        }
        ++i;
        if (i < f.size() && f[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        std::string flags;
        while (i < f.size() && f[i] != '\0' && std::strchr("-+ #0", f[i])) flags.push_back(f[i++]);
        if (flags.size() > 5) return std::nullopt;

        int width = -1, precision = -1;
        if (i < f.size() && f[i] == '*') {
            const MsgArg* a = takeArg();
            if (!a || a->kind() != MsgArg::Kind::Int) return std::nullopt;
            long long w = a->asInt();
            if (w < -kMaxWidth || w > kMaxWidth) return std::nullopt;
            if (w < 0) {
                flags.push_back('-');
                w = -w;
            }
            width = static_cast<int>(w);
            ++i;
        } else if (!readNumber(f, i, width)) {
            return std::nullopt;
        }
        if (i < f.size() && f[i] == '.') {
            ++i;
            if (i < f.size() && f[i] == '*') {
                const MsgArg* a = takeArg();
                if (!a || a->kind() != MsgArg::Kind::Int) return std::nullopt;
                long long p = a->asInt();
                if (p > kMaxWidth) return std::nullopt;
                precision = p < 0 ? -1 : static_cast<int>(p);
                ++i;
            } else {
                if (!readNumber(f, i, precision)) return std::nullopt;
                if (precision < 0) precision = 0;
            }
        }
        // Length modifiers say how the caller stored the number; the argument carries that itself.
        bool wide = false;
        while (i < f.size() && f[i] != '\0' && std::strchr("hlLqjzt", f[i])) {
            if (f[i] == 'l' || f[i] == 'q' || f[i] == 'j' || f[i] == 'z' || f[i] == 't') wide = true;
            ++i;
        }
        if (i >= f.size()) return std::nullopt;
        const char conv = f[i++];

        // The conversion as printf gets it: our own flags, bounded numbers and length modifier.
        auto spec = [&](const char* length, char c) {
            char buf[48];
            char w[16] = "", p[16] = "";
            if (width >= 0) std::snprintf(w, sizeof w, "%d", width);
            if (precision >= 0) std::snprintf(p, sizeof p, ".%d", precision);
            std::snprintf(buf, sizeof buf, "%%%s%s%s%s%c", flags.c_str(), w, p, length, c);
            return std::string(buf);
        };

        const MsgArg* a = takeArg();
        if (!a) return std::nullopt;
        switch (conv) {
        case 'd':
        case 'i':
            if (a->kind() == MsgArg::Kind::Text) return std::nullopt;
            if (wide)
                appendFormatted(out, spec("ll", 'd'), a->asInt());
            else
                appendFormatted(out, spec("", 'd'), static_cast<int>(a->asInt()));
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            if (a->kind() == MsgArg::Kind::Text) return std::nullopt;
            if (wide)
                appendFormatted(out, spec("ll", conv), static_cast<unsigned long long>(a->asInt()));
            else
                appendFormatted(out, spec("", conv), static_cast<unsigned>(a->asInt()));
            break;
        case 'c':
            if (a->kind() != MsgArg::Kind::Int) return std::nullopt;
            appendFormatted(out, spec("", 'c'), static_cast<int>(static_cast<unsigned char>(a->asInt())));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (a->kind() == MsgArg::Kind::Text) return std::nullopt;
            appendFormatted(out, spec("", conv), a->asDouble());
            break;
        case 's': {
            if (a->kind() != MsgArg::Kind::Text) return std::nullopt;
            // Texts can be long; pad or cut them here rather than through a fixed buffer.
            std::string s = a->text();
            if (precision >= 0 && s.size() > static_cast<std::size_t>(precision)) s.resize(precision);
            if (width > 0 && s.size() < static_cast<std::size_t>(width)) {
                std::string pad(static_cast<std::size_t>(width) - s.size(), ' ');
                s = flags.find('-') != std::string::npos ? s + pad : pad + s;
            }
            out += s;
            break;
        }
        default: // %n, %p and anything unknown
            return std::nullopt;
        }
    }
    return out;
}
