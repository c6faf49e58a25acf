#include "access_log.h"

#include <cstdio>

namespace kivbcd::serve {
namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr size_t kMostLogged = 1024;  // bytes of a client's text in one field

bool Plain(unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; }

// Apache's escaping of a quoted field: \xNN.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    if (text.empty()) text = "-";
    for (size_t i = 0; i < text.size() && i < kMostLogged; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (Plain(c)) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (text.size() > kMostLogged) out += "...";
    out += '"';
}

// A JSON string; a byte of 0x80 and above as \u00NN, so that the line is
// valid JSON whatever the client sent (such a byte reads back as its
// Latin-1 character).
void AppendJson(std::string& out, std::string_view text) {
    out += '"';
    for (size_t i = 0; i < text.size() && i < kMostLogged; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (Plain(c)) {
            out += static_cast<char>(c);
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (text.size() > kMostLogged) out += "...";
    out += '"';
}

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// A time formatted once a second on each thread: gmtime_r and snprintf
// cost more than the rest of a small answer.
struct SecondCache {
    std::time_t second = -1;
    char text[40] = {};
};

std::string_view CommonLogTime(std::time_t now) {
    thread_local SecondCache cache;
    if (cache.second != now) {
        std::tm t{};
        gmtime_r(&now, &t);
        std::snprintf(cache.text, sizeof cache.text, "[%02d/%s/%04d:%02d:%02d:%02d +0000]",
                      t.tm_mday, kMonths[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min,
                      t.tm_sec);
        cache.second = now;
    }
    return cache.text;
}

// ISO 8601 in UTC for the JSON form.
std::string_view IsoTime(std::time_t now) {
    thread_local SecondCache cache;
    if (cache.second != now) {
        std::tm t{};
        gmtime_r(&now, &t);
        std::snprintf(cache.text, sizeof cache.text, "%04d-%02d-%02dT%02d:%02d:%02dZ",
                      t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
        cache.second = now;
    }
    return cache.text;
}

}  // namespace

std::string_view HttpDate(std::time_t now) {
    thread_local SecondCache cache;
    if (cache.second != now) {
        std::tm t{};
        gmtime_r(&now, &t);
        std::snprintf(cache.text, sizeof cache.text, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                      kDays[t.tm_wday], t.tm_mday, kMonths[t.tm_mon], t.tm_year + 1900,
                      t.tm_hour, t.tm_min, t.tm_sec);
        cache.second = now;
    }
    return cache.text;
}

std::string FormatLogLine(LogFormat format, const LogEntry& entry) {
    std::string line;
    line.reserve(160 + entry.requestLine.size());
    const std::string client(entry.client.empty() ? "-" : entry.client);
    if (format == LogFormat::kJson) {
        line += "{\"time\":\"";
        line += IsoTime(entry.time);
        line += "\",\"client\":";
        AppendJson(line, client);
        line += ",\"request\":";
        AppendJson(line, entry.requestLine);
        line += ",\"status\":" + std::to_string(entry.status);
        line += ",\"bytes\":" + std::to_string(entry.bytes);
        line += ",\"referer\":";
        AppendJson(line, entry.referer);
        line += ",\"user_agent\":";
        AppendJson(line, entry.userAgent);
        line += ",\"micros\":" + std::to_string(entry.micros) + "}\n";
        return line;
    }
    line += client;
    line += " - - ";
    line += CommonLogTime(entry.time);
    line += ' ';
    AppendQuoted(line, entry.requestLine);
    line += ' ' + std::to_string(entry.status) + ' ' + std::to_string(entry.bytes) + ' ';
    AppendQuoted(line, entry.referer);
    line += ' ';
    AppendQuoted(line, entry.userAgent);
    line += ' ' + std::to_string(entry.micros) + '\n';
    return line;
}

}  // namespace kivbcd::serve
