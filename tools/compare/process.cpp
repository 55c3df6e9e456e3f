/*
 * Starts a worker process, exchanges bytes with it through two pipes and kills it, in a Windows
 * and a POSIX version. start() ends the previous worker, makes the pipes and launches the command.
 * send() then writes to the worker's standard input, and receive() gathers its output in buffer_
 * until takeFrame can cut off a whole frame. These methods share the pipe ends and buffer_, so
 * start() must have succeeded before send() or receive(). stop() resets the handles, after which
 * the object can be started again.
 */
#include "process.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include "frames.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace sanvel::compare {

namespace {

using Clock = std::chrono::steady_clock;

// Takes one whole frame off the front of buffer, if it holds one.
bool takeFrame(std::string& buffer, std::string& payload) {
    // The header takes 4 bytes, so the subtraction below cannot wrap. With 10 bytes held and a
    // length of 5, the payload gets 5 bytes, 9 are erased and 1 stays for the next frame. With a
    // length of 7 nothing is touched, as only 6 bytes follow the header.
    if (buffer.size() < 4) return false;
    const std::uint32_t length = frameLength(reinterpret_cast<const unsigned char*>(buffer.data()));
    if (buffer.size() - 4 < length) return false;
    payload.assign(buffer, 4, length);
    buffer.erase(0, 4 + std::size_t{length});
    return true;
}

// Zero once the deadline has passed: a negative timeout would make poll wait without limit, and
// cast to DWORD it would become a huge one.
int millisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

#if defined(_WIN32)

namespace {

// One argument as the C run-time of the started program splits it again.
std::string quoteArgument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes act as escapes only before a quote, so there a run of n becomes 2n + 1: one
        // backslash and a quote turn into three backslashes and a quote. Before other characters
        // the run is copied as it is.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

void closeHandle(void*& handle) {
    if (handle != nullptr) CloseHandle(handle);
    handle = nullptr;
}

}  // namespace

std::string ownExecutable() {
    char path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, length);
}

std::string WorkerProcess::start(const std::vector<std::string>& command) {
    stop();
    // The worker's standard output is a named pipe, so that the parent can
    // wait for it with a time limit (overlapped reads); its standard input
    // an anonymous pipe.
    static long counter = 0;
    std::string name = "\\\\.\\pipe\\sanvel-compare-";
    name += std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
    HANDLE server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                     PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1 << 16, 1 << 16, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE) return "cannot create a pipe: error " + std::to_string(GetLastError());
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE client = CreateFileA(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
    HANDLE childIn = nullptr, parentOut = nullptr;
    if (client == INVALID_HANDLE_VALUE || !CreatePipe(&childIn, &parentOut, &inherit, 1 << 16)) {
        CloseHandle(server);
        if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
        return "cannot create a pipe: error " + std::to_string(GetLastError());
    }
    // Without this the worker would inherit the writing end of its own standard input and never
    // see that input close.
    SetHandleInformation(parentOut, HANDLE_FLAG_INHERIT, 0);
    HANDLE childErr = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &childErr, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);

    std::string line;
    for (const std::string& arg : command) {
        if (!line.empty()) line += ' ';
        line += quoteArgument(arg);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = client;
    startup.hStdError = childErr;
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessA(command[0].c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &info);
    // Read before the CloseHandle calls below, which may replace the error.
    const DWORD error = GetLastError();
    // The worker has its own copies by now. If the parent kept client open, the pipe would not
    // break when the worker dies, and receive() would time out instead of returning Closed.
    CloseHandle(childIn);
    CloseHandle(client);
    if (childErr != nullptr) CloseHandle(childErr);
    if (!started) {
        CloseHandle(server);
        CloseHandle(parentOut);
        return "cannot start " + command[0] + ": error " + std::to_string(error);
    }
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    toWorker_ = parentOut;
    fromWorker_ = server;
    readDone_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    buffer_.clear();
    running_ = true;
    return "";
}

bool WorkerProcess::send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        const std::size_t left = bytes.size() - done;
        if (!WriteFile(toWorker_, bytes.data() + done, left > (1u << 20) ? (1u << 20) : static_cast<DWORD>(left),
                       &wrote, nullptr))
            return false;
        done += wrote;
    }
    return true;
}

// One deadline covers the reads together, so a worker that sends a frame in small pieces gets no
// extra time. Bytes that follow the frame stay in buffer_ for the next call.
WorkerProcess::Received WorkerProcess::receive(std::string& payload, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char chunk[1 << 16];
    while (!takeFrame(buffer_, payload)) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = readDone_;
        ResetEvent(readDone_);
        DWORD got = 0;
        if (!ReadFile(fromWorker_, chunk, sizeof chunk, &got, &overlapped)) {
            if (GetLastError() != ERROR_IO_PENDING) return Received::Closed;
            if (WaitForSingleObject(readDone_, static_cast<DWORD>(millisecondsLeft(deadline))) != WAIT_OBJECT_0) {
                // The pending read still points at chunk and overlapped on this stack, so the
                // cancelled read must have finished before the function returns and they go away.
                CancelIo(fromWorker_);
                GetOverlappedResult(fromWorker_, &overlapped, &got, TRUE);
                return Received::TimedOut;
            }
        }
        if (!GetOverlappedResult(fromWorker_, &overlapped, &got, FALSE) || got == 0) return Received::Closed;
        buffer_.append(chunk, got);
    }
    return Received::Frame;
}

void WorkerProcess::stop() {
    if (process_ != nullptr) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 10000);
    }
    closeHandle(process_);
    closeHandle(toWorker_);
    closeHandle(fromWorker_);
    closeHandle(readDone_);
    running_ = false;
}

#else

std::string ownExecutable() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink writes no terminating zero, so the text is built from the returned length.
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "sanvel-compare";
}

std::string WorkerProcess::start(const std::vector<std::string>& command) {
    stop();
    signal(SIGPIPE, SIG_IGN);  // a worker that died shows as a failed write
    int in[2], out[2];
    // Close-on-exec keeps the four pipe ends out of the worker. The copies that dup2 makes as
    // descriptors 0 and 1 lose the flag and stay open there.
    if (pipe2(in, O_CLOEXEC) != 0) return std::string("cannot create a pipe: ") + std::strerror(errno);
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return std::string("cannot create a pipe: ") + std::strerror(errno);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The error comes back as the return value, not through errno.
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (error != 0) {
        close(in[1]);
        close(out[0]);
        return "cannot start " + command[0] + ": " + std::strerror(error);
    }
    pid_ = pid;
    toWorker_ = in[1];
    fromWorker_ = out[0];
    buffer_.clear();
    running_ = true;
    return "";
}

bool WorkerProcess::send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(toWorker_, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

WorkerProcess::Received WorkerProcess::receive(std::string& payload, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char chunk[1 << 16];
    while (!takeFrame(buffer_, payload)) {
        // A worker that closes its end wakes poll as well; read then returns 0 once the pipe is
        // drained, and the result is Closed.
        pollfd ready{fromWorker_, POLLIN, 0};
        const int polled = poll(&ready, 1, millisecondsLeft(deadline));
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) return Received::TimedOut;
        const ssize_t got = read(fromWorker_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return Received::Closed;
        buffer_.append(chunk, static_cast<std::size_t>(got));
    }
    return Received::Frame;
}

void WorkerProcess::stop() {
    if (toWorker_ >= 0) close(toWorker_);
    if (fromWorker_ >= 0) close(fromWorker_);
    // The test matters: kill with -1 would signal every process the user may signal. waitpid then
    // collects the dead worker, which would otherwise remain as a zombie.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = toWorker_ = fromWorker_ = -1;
    running_ = false;
}

#endif

}  // namespace sanvel::compare
