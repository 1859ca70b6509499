// Preloading a library of this build into the real program.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// LD_PRELOAD splits its list at spaces as well as at colons, and a build tree's path may hold a
// space. A library of the build is therefore preloaded by its file name alone, which the loader
// looks for along LD_LIBRARY_PATH, a list split at colons only: this is that list with the
// library's folder first.
inline std::string libraryPathFor(const std::filesystem::path& library) {
    const char* current = std::getenv("LD_LIBRARY_PATH");
    std::string folder = library.parent_path().string();
    return current == nullptr || *current == '\0' ? folder : folder + ":" + current;
}
