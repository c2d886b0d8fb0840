/*
 * Turns the source and line numbers in a GLSL compiler's report back into the names of the files
 * the shader text was pasted from. ShaderSourceTable reads those names from the comments at the
 * head of the expanded text, and NameShaderSources uses them to rewrite the report line by line. A
 * name's index in the table is its source number, which is what ties the two together. Input that
 * lacks the expected shape gives an empty table or passes through as it was.
 */
#include "gpu/ShaderSources.h"

#include <cctype>
#include <cstddef>
#include <sstream>

namespace {

// Needs at <= text.size(), or compare throws; false when fewer characters than the prefix are
// left.
bool StartsWith(const std::string& text, std::size_t at, const std::string& prefix) {
    return text.compare(at, prefix.size(), prefix) == 0;
}

}  // namespace

std::vector<std::string> ShaderSourceTable(const std::string& text) {
    std::vector<std::string> table;
    std::istringstream lines(text);
    std::string line;
    const std::string mark = "// Source ";
    bool first = true;
    while (std::getline(lines, line)) {
        if (first) {  // the #version line
            first = false;
            if (!StartsWith(line, 0, "#version")) return {};
            continue;
        }
        if (!StartsWith(line, 0, "//")) break;  // the table is in the comments that follow
        if (!StartsWith(line, 0, mark)) continue;
        std::size_t at = mark.size(), digits = 0;
        while (at + digits < line.size() && std::isdigit(static_cast<unsigned char>(line[at + digits]))) ++digits;
        // Five digits at most keep stoul in range. A comment that only resembles an entry is
        // skipped without ending the table.
        if (digits == 0 || digits > 5 || !StartsWith(line, at + digits, ": ")) continue;
        // Numbered in order from 0: a number out of place means no table this code understands.
        if (std::stoul(line.substr(at, digits)) != table.size()) return {};
        table.push_back(line.substr(at + digits + 2));
    }
    return table;
}

std::string NameShaderSources(const std::string& report, const std::vector<std::string>& table) {
    if (table.empty()) return report;
    std::string named;
    for (std::size_t start = 0; start < report.size();) {
        std::size_t end = report.find('\n', start);
        const bool newline = end != std::string::npos;
        if (!newline) end = report.size();
        std::string line = report.substr(start, end - start);
        start = end + 1;
        // The source number sits after optional spaces and an "ERROR: " or
        // "WARNING: " tag, and is followed by ':' or '(' and the line number.
        std::size_t at = 0;
        while (at < line.size() && line[at] == ' ') ++at;
        for (const char* tag : {"ERROR: ", "WARNING: "})
            if (StartsWith(line, at, tag)) at += std::string(tag).size();
        auto digitsFrom = [&line](std::size_t from) {
            std::size_t count = 0;
            while (from + count < line.size() && std::isdigit(static_cast<unsigned char>(line[from + count]))) ++count;
            return count;
        };
        const std::size_t sourceDigits = digitsFrom(at);
        const std::size_t separator = at + sourceDigits;
        if (sourceDigits > 0 && sourceDigits < 6 && separator < line.size() &&
            (line[separator] == ':' || line[separator] == '(')) {
            const std::size_t lineDigits = digitsFrom(separator + 1);
            // The digit limits keep both numbers within a 32-bit unsigned long, so stoul cannot
            // throw out_of_range.
            if (lineDigits > 0 && lineDigits < 10) {
                std::size_t source = std::stoul(line.substr(at, sourceDigits));
                unsigned long number = std::stoul(line.substr(separator + 1, lineDigits));
                if (number > static_cast<unsigned long>(SourceLineStride)) {
                    source = number / SourceLineStride;
                    number %= SourceLineStride;
                }
                // With an unknown source the line keeps its original numbers, as only local copies
                // were reduced.
                if (source < table.size())
                    line = line.substr(0, at) + table[source] + line[separator] + std::to_string(number) +
                           line.substr(separator + 1 + lineDigits);
            }
        }
        named += line;
        if (newline) named += '\n';
    }
    return named;
}
