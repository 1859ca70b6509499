// Folders a test works in, removed with it whether it passed or failed, and the copy of the
// program's files that a run with one of them replaced starts from.
#pragma once

#include <filesystem>
#include <string>

// A new empty folder in the system's temporary folder, its name starting with prefix, removed
// with everything in it when this goes out of scope. path is empty when none could be made.
struct TemporaryFolder {
    explicit TemporaryFolder(const std::string& prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::filesystem::path path;
};

// The files the program reads from its working directory, the two shaders and its data folder, as
// the build names them, copied from buildDir into folder.
void copyProgramFiles(const std::filesystem::path& buildDir, const std::filesystem::path& folder);
