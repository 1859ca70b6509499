#include "temporary_folder.h"

#include <random>
#include <system_error>

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) {
        return;
    }
    // A random name that is already taken is drawn again; creating it is what claims it.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = base / (prefix + "_" + std::to_string(random()));
        if (fs::create_directory(candidate, error)) {
            // Private to this user, as mkdtemp makes its folders on a shared machine.
            fs::permissions(candidate, fs::perms::owner_all, error);
            path = candidate;
            return;
        }
    }
}

TemporaryFolder::~TemporaryFolder() {
    if (!path.empty()) {
        std::error_code error;
        fs::remove_all(path, error);
    }
}

void copyProgramFiles(const fs::path& buildDir, const fs::path& folder) {
    for (const char* shader : {PROGRAM_VERTEX_SHADER, PROGRAM_FRAGMENT_SHADER}) {
        fs::copy_file(buildDir / shader, folder / shader);
    }
    fs::copy(buildDir / PROGRAM_DATA_FOLDER, folder / PROGRAM_DATA_FOLDER,
             fs::copy_options::recursive);
}
