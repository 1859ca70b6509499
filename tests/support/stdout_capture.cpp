/*
 * Swaps the process's standard output for a temporary file on construction, then puts the saved
 * descriptor back and returns the file's bytes at the first finish(); later calls return nothing.
 */
#include "stdout_capture.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

StdoutCapture::StdoutCapture() {
    std::cout.flush();
    std::fflush(stdout);
    // The temporary file is removed when it is closed, on every platform.
    captureFile_ = std::tmpfile();
    savedFd_ = dup(fileno(stdout));
    dup2(fileno(captureFile_), fileno(stdout));
}

StdoutCapture::~StdoutCapture() {
    finish();
}

std::string StdoutCapture::finish() {
    if (savedFd_ < 0) {
        return {};
    }
    // Buffered text belongs to the capture, so it is flushed before the descriptor is switched
    // back.
    std::cout.flush();
    std::fflush(stdout);
    dup2(savedFd_, fileno(stdout));
    close(savedFd_);
    savedFd_ = -1;
    std::string text;
    char buffer[4096];
    std::rewind(captureFile_);
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, captureFile_)) > 0;) {
        text.append(buffer, n);
    }
    std::fclose(captureFile_);
    return text;
}
