// What the real-window tests meet differently when the program is the Windows build under Wine
// (UNDER_WINE): its line ends, how it reads a text file, and Wine's own lines on standard error.
#pragma once

#include <regex>
#include <sstream>
#include <string>

// The program writes its standard output in text mode, where a Windows C runtime ends each line
// with a carriage return and a line feed.
#ifdef UNDER_WINE
inline constexpr bool underWine = true;
inline constexpr const char* lineEnd = "\r\n";
#else
inline constexpr bool underWine = false;
inline constexpr const char* lineEnd = "\n";
#endif

// Text written with "\n" line ends, as the program's standard output shows it.
inline std::string withLineEnds(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '\n' ? std::string(lineEnd) : std::string(1, c);
    }
    return out;
}

// The text the program reads from a file of these bytes, opened as a text stream. A Windows C
// runtime drops the carriage return of each CR LF pair and ends the file at the first Ctrl-Z.
inline std::string readAsText(const std::string& bytes) {
    if (!underWine) {
        return bytes;
    }
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\x1A'; ++i) {
        if (bytes[i] != '\r' || i + 1 == bytes.size() || bytes[i + 1] != '\n') {
            text += bytes[i];
        }
    }
    return text;
}

// Standard error without Wine's own diagnostic lines ("0024:err:module:..."), which come from
// Wine rather than from the program; a failed test prints the whole of it.
inline std::string programErrors(const std::string& errors) {
    if (!underWine) {
        return errors;
    }
    static const std::regex wineDiagnostic("[0-9a-f]{4}:(err|warn|fixme|trace):.*");
    std::istringstream lines(errors);
    std::string kept;
    std::string line;
    while (std::getline(lines, line)) {
        if (!std::regex_match(line, wineDiagnostic)) {
            kept += line + "\n";
        }
    }
    return kept;
}
