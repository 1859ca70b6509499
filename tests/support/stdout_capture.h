// The exact bytes that code under test writes to standard output.
#pragma once

#include <cstdio>
#include <string>

// Redirects the process's standard output (file descriptor 1) into a temporary file until
// finish(), so the exact bytes the code under test prints can be compared.
class StdoutCapture {
  public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    std::string finish();

  private:
    int savedFd_ = -1;
    std::FILE* captureFile_ = nullptr;
};
