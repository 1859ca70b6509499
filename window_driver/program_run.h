// Runs the real program in a process of its own and collects what it writes.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "child_process.h"

struct LaunchOptions {
    std::string executable;
    std::string workDir;
    std::vector<std::pair<std::string, std::string>> setEnv;
    std::vector<std::string> unsetEnv;
};

// Names a program that starts the executable for the run (its only argument), such as a Windows
// program's start under Wine; unset or empty, the executable is started directly.
inline constexpr const char* programLauncherVariable = "PROGRAM_LAUNCHER";

// One run of the program, its standard output and standard error each collected in a file. The
// destructor kills a run that is still going, so a failed test leaves no window behind.
class ProgramRun {
  public:
    explicit ProgramRun(const LaunchOptions& options);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The exit status (0...255), or -1 when the program was still running after the timeout
    // and had to be killed; 127 when it could not be started, and errors() says why. The outcome
    // is kept, so a finished run can be asked again.
    int waitForExit(double seconds);
    bool running();
    // Everything the program has written to standard output so far.
    std::string output() const;
    // Everything the program has written to standard error so far, after the reason its start
    // failed, if it did.
    std::string errors() const;
    // The process id while the program runs, -1 once it has been reaped.
    pid_t pid() const { return child_.pid; }
    // The largest resident size the program reached, in kilobytes, once it has been reaped.
    long peakResidentKilobytes() const { return peakResidentKilobytes_; }

  private:
    // Reaps the program if it ends within seconds (0: if it has ended), keeping its exit status;
    // true when it is no longer running.
    bool collectExit(double seconds);
    // Keeps the status as a shell gives it: 128 and the signal's number for a run a signal ended.
    void keepExit(const ChildExit& ended);

    ChildProcess child_;
    int exitStatus_ = -1;
    long peakResidentKilobytes_ = -1;
    std::string outputPath_;
    std::string errorPath_;
    // Why no process could be started for the run: its output files could not be made, or a call
    // of the start failed.
    std::string startFailure_;
};

// LD_PRELOAD for a child that also loads library: the current preloads stay first, since a
// sanitizer run needs its runtime ahead of every other library.
std::string preloadAfterCurrent(const std::string& library);
