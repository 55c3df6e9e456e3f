// A worker process of sanvel-compare, seen from the parent: started with a
// command, fed request frames through its standard input, read through its
// standard output with a time limit, and killed when it is done or stuck.
#ifndef SANVEL_TOOLS_COMPARE_PROCESS_H
#define SANVEL_TOOLS_COMPARE_PROCESS_H

#include <cstdint>
#include <string>
#include <vector>

namespace sanvel::compare {

class WorkerProcess {
public:
    enum class Received { Frame, Closed, TimedOut };

    WorkerProcess() = default;
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;
    ~WorkerProcess() { stop(); }

    // An empty text when the process runs, else why it could not start.
    std::string start(const std::vector<std::string>& command);
    bool running() const { return running_; }
    // False when the worker is gone.
    bool send(const std::string& bytes);
    // The next frame's payload, waiting at most timeoutMs.
    Received receive(std::string& payload, int timeoutMs);
    void stop();

private:
    bool running_ = false;
    std::string buffer_;
#if defined(_WIN32)
    void* process_ = nullptr;
    void* toWorker_ = nullptr;
    void* fromWorker_ = nullptr;
    void* readDone_ = nullptr;
#else
    int pid_ = -1;
    int toWorker_ = -1;
    int fromWorker_ = -1;
#endif
};

// The path of the running program.
std::string ownExecutable();

}  // namespace sanvel::compare

#endif
