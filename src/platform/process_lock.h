#pragma once

#include <memory>
#include <optional>
#include <string>

namespace cv1::platform {

// Who holds a lock, as its holder wrote it down: the program's file name
// and its process id (0 when it wrote none).
struct LockHolder {
    std::string program;
    unsigned long processId = 0;
};

// A lock that one process at a time holds, on a file of that name in the
// system's folder for temporary files (shared by every user, as a USB device
// is): flock on Linux, LockFileEx on Windows. The system lets go of it when
// the process ends in whatever way, so a crashed program leaves nothing
// behind that would have to be cleared by hand. Its holder writes its name
// and process id into the file, for whoever finds it taken.
class ProcessLock {
public:
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Takes the lock `name` (a file name), or says who holds it: then the
    // result is empty and `holder` filled. Where no lock file can be made
    // (a folder nobody may write to) the lock is taken without one, since
    // refusing every bridge for that would be worse.
    static std::unique_ptr<ProcessLock> take(const std::string& name, LockHolder& holder);

    struct Handle;

private:
    explicit ProcessLock(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

// This program's file name ("cv1", "ZorvanC_V1.exe") and process id.
std::string currentProgramName();
unsigned long currentProcessId();

}  // namespace cv1::platform
