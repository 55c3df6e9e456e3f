// sanvel-compare: calls the nine entry points of two builds of the SANVEL
// module with the same arguments and lists every call whose results differ.
//   sanvel-compare MODULE_A MODULE_B [--inputs FILE] [--random N] [--seed S]
//                  [--out FILE] [--timeout SECONDS]
//                  [--worker-x86 EXE] [--worker-x64 EXE] [--wine PROGRAM]
//   sanvel-compare --list-calls [--random N] [--seed S]
// Each module runs in a worker process of its own (this program, started as
// "--worker MODULE"), of the module's own kind: a Windows DLL runs in the
// Windows build of this program (under Wine when the parent runs on Linux).
// Exit status: 0 nothing differs, 1 some call differs or crashed, 2 the
// comparison could not run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "calls.h"
#include "frames.h"
#include "module_file.h"
#include "process.h"
#include "worker.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <climits>
#include <cstdlib>
#endif

namespace sanvel::compare {

namespace {

// Used only when neither --random nor --inputs is given.
constexpr std::size_t kDefaultRandomCalls = 10000;
// A batch is closed by whichever limit it reaches first, the number of calls or the estimated
// bytes of their arguments.
constexpr std::size_t kBatchCalls = 512;
constexpr std::size_t kBatchBytes = 1u << 20;
constexpr int kStartTimeoutMs = 120000;  // a first Wine start sets up its prefix

const char* const kUsage =
    "usage: sanvel-compare MODULE_A MODULE_B [--inputs FILE] [--random N] [--seed S] [--out FILE]\n"
    "                      [--timeout SECONDS] [--worker-x86 EXE] [--worker-x64 EXE] [--wine PROGRAM]\n"
    "       sanvel-compare --list-calls [--inputs FILE] [--random N] [--seed S]\n";

const char* const kHelp =
    "Calls the nine entry points of two builds of the SANVEL module with the same\n"
    "arguments and lists every call whose results differ.\n"
    "  --inputs FILE    the calls: one tab-separated row each, the entry point's name\n"
    "                   and its arguments in Windows-1251; \\N is a null argument;\n"
    "                   \\\\ \\t \\n \\r \\xNN stand for a backslash, tab, line feed,\n"
    "                   carriage return, any byte. Without it: a built-in table\n"
    "  --random N       N more random calls (default 10000, with --inputs 0)\n"
    "  --seed S         the random calls' seed (default 1): the same S, the same calls\n"
    "  --out FILE       the differing calls go there instead of after the summary\n"
    "  --timeout S      seconds a batch of calls may take before the module counts\n"
    "                   as hung on it (default 10)\n"
    "  --worker-x86 EXE, --worker-x64 EXE\n"
    "                   the Windows sanvel-compare.exe that runs x86 or x64 DLLs\n"
    "                   (default: sanvel-compare-x86.exe beside this program, or\n"
    "                   ../x86/sanvel-compare.exe; the same for x64)\n"
    "  --wine PROGRAM   what runs a Windows worker on Linux (default: wine)\n"
    "  --list-calls     print the calls as input rows and make none\n"
    "Summary lines \"NAME: N calls, M differ[, K crashed]\"; a difference row: the\n"
    "call, then result A, result B (\\!crashed, \\!timeout where a module failed).\n"
    "Exit status: 0 nothing differs, 1 something differs or crashed, 2 could not run.\n";

struct Options {
    std::string moduleA, moduleB;
    std::string inputs, out;
    // Unset differs from 0: unset lets callsToMake choose by whether there is an input file, while
    // 0 turns the random calls off.
    std::optional<std::size_t> random;
    std::uint64_t seed = 1;
    int timeoutMs = 10000;
    std::string workerX86, workerX64;
    std::string wine = "wine";
    bool listCalls = false;
};

// Raised where the comparison cannot run; main prints it and exits with 2.
struct CannotRun {
    std::string message;
};

std::optional<std::uint64_t> readCount(const char* text) {
    // strtoull would accept leading blanks and a sign, so the first character must already be a
    // digit. "-1" and " 5" are refused here, "12x" by the check of end below.
    if (text == nullptr || *text < '0' || *text > '9') return std::nullopt;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0') return std::nullopt;
    return value;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    std::vector<std::string> modules;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on to the option's value, so the loop's next pass starts after it. It must be
        // called once per option, as a second call would take the following argument.
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc) throw CannotRun{arg + " needs a value\n" + kUsage};
            return argv[++i];
        };
        const auto count = [&]() {
            const auto n = readCount(value());
            // value() has already advanced i, so argv[i] is the rejected value while arg is still
            // the option's name.
            if (!n) throw CannotRun{arg + " takes a whole number, not \"" + argv[i] + "\""};
            return *n;
        };
        if (arg == "--inputs") options.inputs = value();
        else if (arg == "--out") options.out = value();
        else if (arg == "--random") options.random = count();
        else if (arg == "--seed") options.seed = count();
        else if (arg == "--timeout") {
            const auto seconds = count();
            // Checked before the multiplication so that the milliseconds fit an int: 3600 seconds
            // become 3600000.
            if (seconds < 1 || seconds > 3600) throw CannotRun{"--timeout takes 1 to 3600 seconds"};
            options.timeoutMs = static_cast<int>(seconds * 1000);
        } else if (arg == "--worker-x86") options.workerX86 = value();
        else if (arg == "--worker-x64") options.workerX64 = value();
        else if (arg == "--wine") options.wine = value();
        else if (arg == "--list-calls") options.listCalls = true;
        else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage << kHelp;
            std::exit(0);
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') throw CannotRun{"unknown option " + arg + "\n" + kUsage};
        else modules.push_back(arg);
    }
    if (options.listCalls) {
        if (!modules.empty()) throw CannotRun{std::string("--list-calls takes no modules\n") + kUsage};
        return options;
    }
    if (modules.size() != 2) throw CannotRun{std::string("two modules are needed\n") + kUsage};
    options.moduleA = modules[0];
    options.moduleB = modules[1];
    return options;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw CannotRun{"cannot read " + path};
    std::ostringstream bytes;
    // An empty file inserts nothing, which sets a fail state on the stream but still leaves an
    // empty string to return.
    bytes << file.rdbuf();
    return bytes.str();
}

std::vector<Call> readInputs(const std::string& path) {
    const std::string bytes = readWholeFile(path);
    // The byte order mark is caught up front because its bytes are also valid Windows-1251
    // characters and would otherwise be read as part of the first row.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        throw CannotRun{path + ":1: the file starts as UTF-8 text does; the rows must be in Windows-1251 "
                               "(isql -ch WIN1251, or iconv -f UTF-8 -t WINDOWS-1251)"};
    std::vector<Call> calls;
    std::size_t start = 0, lineNumber = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // A last line without a line feed ends at the end of the file; start then lands one past
        // the size and the loop stops.
        if (end == std::string::npos) end = bytes.size();
        const std::string_view line(bytes.data() + start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the number in a message is the
        // line's place in the file.
        ++lineNumber;
        if (isBlankOrComment(line)) continue;
        const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
        if (line.find('\0') != std::string_view::npos) throw CannotRun{where + "a zero byte; write a byte as \\xNN"};
        ParsedRow row = parseRow(line);
        if (!row.call) throw CannotRun{where + row.error};
        calls.push_back(std::move(*row.call));
    }
    return calls;
}

// The fixed calls come first, from the file or the built-in table, and the random ones follow.
// Both compare and listCalls use this, so --list-calls prints the calls a comparison with the same
// options makes.
std::vector<Call> callsToMake(const Options& options) {
    std::vector<Call> calls = options.inputs.empty() ? builtinCalls() : readInputs(options.inputs);
    const std::size_t random = options.random.value_or(options.inputs.empty() ? kDefaultRandomCalls : 0);
    for (Call& call : randomCalls(random, options.seed)) calls.push_back(std::move(call));
    return calls;
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    // Both kinds of slash count, as Windows paths may hold either. "/tool" gives an empty string,
    // which still works because windowsWorker appends a "/" next.
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Tests by opening for reading, so a file that exists but cannot be read counts as absent.
bool fileExists(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

std::string absolutePath(const std::string& path) {
#if defined(_WIN32)
    char full[4096];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // When the buffer is too small the function returns the size it needs, not 0, so both ends of
    // the range are tested before full is used.
    return length > 0 && length < sizeof full ? std::string(full, length) : path;
#else
    char full[PATH_MAX];
    // realpath also resolves symbolic links, and fails for a path that does not exist; the path is
    // then passed on as given.
    return realpath(path.c_str(), full) != nullptr ? std::string(full) : path;
#endif
}

// The Windows worker for a DLL of arch ("x86" or "x64"): the option, else
// sanvel-compare-ARCH.exe beside this program, else ARCH/sanvel-compare.exe
// beside this program's folder (the Windows zip's x86/ and x64/).
std::string windowsWorker(const std::string& arch, const std::string& option) {
    if (!option.empty()) {
        // A worker named by option is never replaced by one found beside the program: if it is
        // missing, the run ends here.
        if (!fileExists(option)) throw CannotRun{"no worker program " + option};
        return absolutePath(option);
    }
    const std::string here = directoryOf(ownExecutable());
    for (const std::string& candidate : {here + "/sanvel-compare-" + arch + ".exe",
                                         here + "/../" + arch + "/sanvel-compare.exe"})
        if (fileExists(candidate)) return absolutePath(candidate);
    throw CannotRun{"no " + arch + " worker: put sanvel-compare-" + arch + ".exe beside " + ownExecutable() +
                    " or name it with --worker-" + arch};
}

// The command that starts a worker for the module.
std::vector<std::string> workerCommand(const std::string& path, const Options& options) {
    const ModuleFile module = inspectModule(path);
    if (!module.error.empty()) throw CannotRun{module.error};
    const ModuleFile own = ownKind();
    // Format and machine both match, so this very program can load the module and serves as its
    // worker.
    if (module.format == own.format && module.machine == own.machine)
        return {ownExecutable(), "--worker", absolutePath(path)};
    // An ELF module of another machine stops here, since the Windows workers looked up below can
    // only serve DLLs.
    if (module.format == ModuleFormat::Elf)
        throw CannotRun{path + " is a Linux module for " + machineName(module) + "; compare it with the sanvel-compare of that system"};
    const std::string arch = machineName(module);
    if (arch != "x86" && arch != "x64") throw CannotRun{path + " is a Windows DLL for " + arch + ", which has no worker"};
    const std::string worker = windowsWorker(arch, arch == "x86" ? options.workerX86 : options.workerX64);
#if defined(_WIN32)
    return {worker, "--worker", absolutePath(path)};
#else
    // Wine sees the Linux file system as drive Z:.
    std::string windowsPath = "Z:" + absolutePath(path);
    // For example, /home/a.dll becomes Z:\home\a.dll. Only the module's path is rewritten; the
    // worker's path, which Wine itself is given, stays a Linux one.
    for (char& c : windowsPath)
        if (c == '/') c = '\\';
    return {options.wine, worker, "--worker", windowsPath};
#endif
}

// One of the two modules and its worker.
class Side {
public:
    // Starts nothing; the worker is first started by ensureRunning. The command must not be empty,
    // because its first word is used in error messages.
    Side(std::string label, std::string path, std::vector<std::string> command, int timeoutMs)
        : label_(std::move(label)), path_(std::move(path)), command_(std::move(command)), timeoutMs_(timeoutMs) {}

    // Starts the worker when it is not running, and waits for its hello.
    void ensureRunning() {
        // Makes the call free to repeat: send goes through here each time, and a worker is started
        // only after a stop or a crash.
        if (process_.running()) return;
        const std::string error = process_.start(command_);
        if (!error.empty()) throw CannotRun{"module " + label_ + ": " + error};
        std::string payload;
        // Loading has its own, longer limit; timeoutMs_ covers only the calls themselves.
        const auto received = process_.receive(payload, kStartTimeoutMs);
        if (received != WorkerProcess::Received::Frame) {
            process_.stop();
            throw CannotRun{"module " + label_ + " (" + path_ + "): its worker (" + command_[0] + ") " +
                            (received == WorkerProcess::Received::TimedOut
                                 ? "did not answer"
                                 : "ended before it had loaded the module: the worker program did not start, or "
                                   "the module crashed the loader (a damaged file)")};
        }
        const auto hello = decodeHello(payload);
        // A hello with text is the worker's own reason for not loading the module. This is fatal
        // on a restart too, not just at the beginning.
        if (!hello || !hello->empty()) {
            process_.stop();
            throw CannotRun{"module " + label_ + ": " + (hello ? *hello : "its worker gave a malformed answer")};
        }
    }

    // Returns false when the frame could not be sent, which run and runOneByOne turn into a
    // restart. A worker that cannot be started throws CannotRun instead.
    bool send(const Call* calls, std::size_t count) {
        ensureRunning();
        return process_.send(frame(encodeCalls(calls, count)));
    }

    // The batch's results, or nothing when the worker died, hung or garbled them.
    std::optional<std::vector<Result>> await(std::size_t count) {
        std::string payload;
        if (process_.receive(payload, timeoutMs_) == WorkerProcess::Received::Frame) {
            auto results = decodeResults(payload);
            // Results carry no call number and are matched by position, so a wrong count makes the
            // entire answer useless.
            if (results && results->size() == count) return results;
        }
        // The worker is ended even if it is only slow: an answer arriving late would be taken for
        // that of the next batch.
        process_.stop();
        return std::nullopt;
    }

    // After a failed batch: the calls one at a time, each in a worker that is
    // started again after a call it did not survive.
    std::vector<Result> runOneByOne(const Call* calls, std::size_t count) {
        // Expects the worker to have been stopped, as run and await do. Calls of the batch that
        // had already succeeded are made again. If one call of 512 crashes, the worker is started
        // twice: once for the repeat and once for the call after the crash.
        std::vector<Result> results;
        for (std::size_t i = 0; i < count; ++i) {
            const bool sent = send(calls + i, 1);
            std::string payload;
            // A failed send is treated like a closed pipe, so the call is recorded as crashed.
            const auto received = sent ? process_.receive(payload, timeoutMs_) : WorkerProcess::Received::Closed;
            std::optional<std::vector<Result>> one;
            if (received == WorkerProcess::Received::Frame) one = decodeResults(payload);
            if (one && one->size() == 1) {
                results.push_back((*one)[0]);
                continue;
            }
            // Only a timeout counts as hung. A closed pipe, a malformed answer or a wrong number
            // of results is recorded as a crash.
            const bool hung = received == WorkerProcess::Received::TimedOut;
            results.push_back({hung ? Outcome::TimedOut : Outcome::Crashed, ""});
            // Stopped after a crash as well, so that the next send finds no worker running and
            // starts a fresh one.
            process_.stop();
            std::cerr << "sanvel-compare: module " << label_ << " (" << path_ << ") "
                      << (hung ? "did not return from " : "crashed on ") << formatCall(calls[i])
                      << "; its worker is started again\n";
        }
        return results;
    }

    // Always gives one result per call, in order, which compare relies on when it indexes both
    // sides with the same i.
    std::vector<Result> run(const Call* calls, std::size_t count, bool sent) {
        if (sent) {
            if (auto results = await(count)) return std::move(*results);
        } else {
            // After a failed send the worker may have received part of a frame, and anything sent
            // later would be read out of step.
            process_.stop();
        }
        return runOneByOne(calls, count);
    }

private:
    std::string label_, path_;
    std::vector<std::string> command_;
    int timeoutMs_;
    WorkerProcess process_;
};

// crashed counts calls on which at least one module crashed or hung. Such a call can be counted in
// differ too, so the two numbers do not add up to a total.
struct Tally {
    std::size_t calls = 0, differ = 0, crashed = 0;
};

bool failed(const Result& r) { return r.outcome == Outcome::Crashed || r.outcome == Outcome::TimedOut; }

// Returns the index after the batch's last call. The first call is always taken, so compare moves
// forward even on huge texts.
std::size_t batchEnd(const std::vector<Call>& calls, std::size_t begin) {
    std::size_t end = begin, bytes = 0;
    // The bytes are tested before a call is added, so the last one may exceed the limit. A first
    // call with a 2 MiB text is accepted, and the next test then closes the batch.
    while (end < calls.size() && end - begin < kBatchCalls && (end == begin || bytes < kBatchBytes)) {
        for (const Arg& arg : calls[end].args) bytes += arg.text.size() + 8;
        ++end;
    }
    return end;
}

int compare(const Options& options) {
    // Calls and worker commands are settled before any process starts, so a bad row or an
    // unsuitable module is reported without waiting for a worker.
    const std::vector<Call> calls = callsToMake(options);
    Side a("A", options.moduleA, workerCommand(options.moduleA, options), options.timeoutMs);
    Side b("B", options.moduleB, workerCommand(options.moduleB, options), options.timeoutMs);
    // The rows go straight into --out, or after the summary on standard output.
    std::ofstream outFile;
    if (!options.out.empty()) {
        // Opened, and any older content cleared, before the workers start: a path that cannot be
        // written is reported before the calls are made, not after.
        outFile.open(options.out, std::ios::binary | std::ios::trunc);
        if (!outFile) throw CannotRun{"cannot write " + options.out};
    }
    std::ostringstream buffered;
    // The cast gives both branches a common type; a string stream and a file stream have none that
    // the conditional operator would find by itself.
    std::ostream& rows = options.out.empty() ? static_cast<std::ostream&>(buffered) : outFile;
    a.ensureRunning();
    b.ensureRunning();

    std::vector<Tally> tallies(signatures().size());
    for (std::size_t begin = 0; begin < calls.size();) {
        const std::size_t end = batchEnd(calls, begin);
        const std::size_t count = end - begin;
        // Both workers compute a batch at the same time.
        const bool sentA = a.send(&calls[begin], count);
        const bool sentB = b.send(&calls[begin], count);
        // Any one-by-one repeat for A is finished before B's answer is fetched, so B's results
        // wait meanwhile.
        const std::vector<Result> resultsA = a.run(&calls[begin], count, sentA);
        const std::vector<Result> resultsB = b.run(&calls[begin], count, sentB);
        for (std::size_t i = 0; i < count; ++i) {
            const Call& call = calls[begin + i];
            Tally& tally = tallies[call.function];
            ++tally.calls;
            const bool differs = !(resultsA[i] == resultsB[i]);
            // Taken apart from differs, so that a call on which both modules fail alike is still
            // listed and still leads to exit status 1.
            const bool crashed = failed(resultsA[i]) || failed(resultsB[i]);
            tally.differ += differs;
            tally.crashed += crashed;
            if (differs || crashed)
                rows << formatCall(call) << '\t' << formatResult(resultsA[i]) << '\t' << formatResult(resultsB[i]) << '\n';
        }
        begin = end;
    }

    bool clean = true;
    for (std::size_t f = 0; f < tallies.size(); ++f) {
        const Tally& t = tallies[f];
        std::cout << signatures()[f].name << ": " << t.calls << " calls, " << t.differ << " differ";
        if (t.crashed > 0) std::cout << ", " << t.crashed << " crashed";
        std::cout << '\n';
        clean = clean && t.differ == 0 && t.crashed == 0;
    }
    if (options.out.empty()) {
        std::cout << buffered.str();
    } else {
        // Rows may still sit in the stream's buffer; closing writes them out, so a full disk shows
        // up in the check that follows.
        outFile.close();
        if (!outFile) throw CannotRun{"cannot write " + options.out};
    }
    std::cout.flush();
    return clean ? 0 : 1;
}

int listCalls(const Options& options) {
    for (const Call& call : callsToMake(options)) std::cout << formatCall(call) << '\n';
    return 0;
}

}  // namespace

}  // namespace sanvel::compare

int main(int argc, char** argv) {
    using namespace sanvel::compare;
    // Handled before anything else, so a worker never reaches the option parsing, and --worker is
    // an unknown option in any other form of the command line.
    if (argc == 3 && std::strcmp(argv[1], "--worker") == 0) return runWorker(argv[2]);
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);  // the rows are bytes, not text to translate
#endif
    try {
        const Options options = parseOptions(argc, argv);
        return options.listCalls ? listCalls(options) : compare(options);
    } catch (const CannotRun& error) {
        // Brings out whatever part of the summary was already printed before the error message
        // appears.
        std::cout.flush();
        std::cerr << "sanvel-compare: " << error.message << '\n';
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "sanvel-compare: " << error.what() << '\n';
        return 2;
    }
}
