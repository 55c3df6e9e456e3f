/*
 * Loads one module into this process, binds its entry points and answers batches of calls until
 * the input closes. runWorker() first moves the protocol's output away from the usual standard
 * output, then sends one hello frame with the load or binding error, which is empty on success.
 * After that each request passes through readFrame, decodeCalls and run, and the results go back
 * as one frame in the order of the calls. The platform sections supply the streams and the module
 * loading, and the code after them is shared.
 */
#include "worker.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "boundary/exports.h"
#include "frames.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace sanvel::compare {

namespace {

// A text result is read up to its zero, but no further than this: a module
// that returns an unterminated area gives its first bytes, not a crash of
// the worker in the middle of nowhere.
constexpr std::size_t kMaxResultBytes = 1u << 20;

// Takes the pointer type from the function's own declaration, so the signatures need not be
// written out a second time here.
template <auto& Function>
using EntryPoint = decltype(&Function);

// The pointers are null until bindAll fills them. run() calls them unchecked, which works because
// runWorker() leaves before the first batch when a name is missing.
struct EntryPoints {
    EntryPoint<::Lower> lower = nullptr;
    EntryPoint<::RepSub> repSub = nullptr;
    EntryPoint<::GetPalata> getPalata = nullptr;
    EntryPoint<::GetHBS> getHbs = nullptr;
    EntryPoint<::GetBrigada> getBrigada = nullptr;
    EntryPoint<::GetAgeStr> getAgeStr = nullptr;
    EntryPoint<::GetAge> getAge = nullptr;
    EntryPoint<::GetFio> getFio = nullptr;
    EntryPoint<::GetAlias> getAlias = nullptr;
};

#if defined(_WIN32)
using Stream = HANDLE;

// False also when the input ends partway, in which case part of bytes has already been
// overwritten.
bool readExactly(Stream in, char* bytes, std::size_t count) {
    while (count > 0) {
        DWORD got = 0;
        const DWORD want = count > (1u << 20) ? (1u << 20) : static_cast<DWORD>(count);
        if (!ReadFile(in, bytes, want, &got, nullptr) || got == 0) return false;
        bytes += got;
        count -= got;
    }
    return true;
}

bool writeAll(Stream out, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        const std::size_t left = bytes.size() - done;
        const DWORD want = left > (1u << 20) ? (1u << 20) : static_cast<DWORD>(left);
        if (!WriteFile(out, bytes.data() + done, want, &wrote, nullptr)) return false;
        done += wrote;
    }
    return true;
}

// A crash in the module ends the worker at once, with no error dialog and
// no debugger waiting for someone to close it: the parent sees the pipe close.
LONG WINAPI endOnCrash(EXCEPTION_POINTERS*) {
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

// The protocol's streams; the module's own output goes to standard error.
void takeStreams(Stream& in, Stream& out) {
    // Set before the module is loaded, since a DLL that cannot be found could otherwise open an
    // error dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(endOnCrash);
    in = GetStdHandle(STD_INPUT_HANDLE);
    // A handle of the worker's own: the C run-time's standard output is
    // pointed at standard error next, which closes the one it had.
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(), &out, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    // This redirects printf and the like; the next line does the same for code that asks Windows
    // for the handle.
    _dup2(_fileno(stderr), _fileno(stdout));
    SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
}

std::string loadModule(const char* path, void*& handle) {
    // The DLLs it needs are looked for beside it first, as for a server's UDF folder.
    handle = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (handle != nullptr) return "";
    const DWORD error = GetLastError();
    char message[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, message,
                   sizeof message, nullptr);
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return "cannot load " + std::string(path) + ": error " + std::to_string(error) + (text.empty() ? "" : ", " + text);
}

void* findEntry(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
#else
using Stream = int;

bool readExactly(Stream in, char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t got = read(in, bytes, count);
        if (got <= 0) return false;
        bytes += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

bool writeAll(Stream out, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(out, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

void takeStreams(Stream& in, Stream& out) {
    in = 0;
    // The copy must come first: it keeps the parent's pipe open under a new number, while the next
    // line turns descriptor 1 into standard error. In the other order the pipe would be lost and
    // frames would go to standard error.
    out = dup(1);
    dup2(2, 1);
}

std::string loadModule(const char* path, void*& handle) {
    // RTLD_NOW resolves the module's undefined functions here, so a missing one is reported as a
    // load error instead of ending the worker at the first call that needs it.
    handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) return "";
    const char* error = dlerror();
    return "cannot load " + std::string(path) + ": " + (error ? error : "unknown error");
}

void* findEntry(void* handle, const char* name) { return dlsym(handle, name); }
#endif

template <typename Fn>
void bind(void* handle, const char* name, Fn& fn, std::vector<std::string>& missing) {
    fn = reinterpret_cast<Fn>(findEntry(handle, name));
    if (fn == nullptr) missing.push_back(name);
}

// The names of the entry points the module lacks.
std::vector<std::string> bindAll(void* handle, EntryPoints& e) {
    std::vector<std::string> missing;
    bind(handle, "Lower", e.lower, missing);
    bind(handle, "RepSub", e.repSub, missing);
    bind(handle, "GetPalata", e.getPalata, missing);
    bind(handle, "GetHBS", e.getHbs, missing);
    bind(handle, "GetBrigada", e.getBrigada, missing);
    bind(handle, "GetAgeStr", e.getAgeStr, missing);
    bind(handle, "GetAge", e.getAge, missing);
    bind(handle, "GetFio", e.getFio, missing);
    bind(handle, "GetAlias", e.getAlias, missing);
    return missing;
}

// Empty when nothing is missing, so the result can serve directly as the hello error. With two
// names lacking, the text ends in "GetFio, GetAlias".
std::string missingEntryPoints(const char* modulePath, const std::vector<std::string>& missing) {
    if (missing.empty()) return "";
    if (missing.size() == signatures().size())
        return std::string(modulePath) + " has none of the nine entry points: it is no SANVEL module (the UDR "
                                         "module sanvel_udr has none either; compare the SANVEL module of its release)";
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    return std::string(modulePath) + " has no entry point " + names;
}

// Keeps a null pointer apart from an empty text. The text is copied at once, so the module may
// reuse its area in the next call. An area of 2 MiB without a zero yields its first 1 MiB.
Result textResult(const char* text) {
    if (text == nullptr) return {Outcome::NullPointer, ""};
    std::size_t length = 0;
    while (length < kMaxResultBytes && text[length] != '\0') ++length;
    return {Outcome::Text, std::string(text, length)};
}

// The arguments are the worker's own copies, never an area a module
// returned: a module may give "" when handed its own result area.
Result run(const EntryPoints& e, const Call& call) {
    // An SQL-style null becomes a null pointer, while an empty text stays a pointer to a zero
    // byte. The pointers lead into call itself and hold only while it lives.
    const auto t = [&](std::size_t i) { return call.args[i].null ? nullptr : call.args[i].text.c_str(); };
    const auto n = [&](std::size_t i) { return call.args[i].null ? nullptr : &call.args[i].number; };
    switch (call.function) {
        case 0: return textResult(e.lower(t(0)));
        case 1: return textResult(e.repSub(t(0), t(1), t(2)));
        case 2: return textResult(e.getPalata(t(0), n(1)));
        case 3: return textResult(e.getHbs(n(0)));
        case 4: return textResult(e.getBrigada(t(0), t(1), t(2), t(3), n(4)));
        case 5: return textResult(e.getAgeStr(t(0), t(1)));
        case 6: return {Outcome::Integer, std::to_string(e.getAge(t(0), t(1)))};
        case 7: return textResult(e.getFio(t(0)));
        default: return textResult(e.getAlias(t(0), t(1)));
    }
}

bool readFrame(Stream in, std::string& payload) {
    unsigned char header[4];
    if (!readExactly(in, reinterpret_cast<char*>(header), 4)) return false;
    const std::uint32_t length = frameLength(header);
    // Checked before the resize, so that a damaged header cannot ask for up to 4 GiB of memory.
    if (length > kMaxFrame) return false;
    payload.resize(length);
    return readExactly(in, payload.data(), length);
}

}  // namespace

int runWorker(const char* modulePath) {
    Stream in, out;
    takeStreams(in, out);
    void* handle = nullptr;
    std::string error = loadModule(modulePath, handle);
    EntryPoints entries;
    if (error.empty()) error = missingEntryPoints(modulePath, bindAll(handle, entries));
    // The write stands first in the condition, so a load error reaches the parent before the
    // worker exits with 2.
    if (!writeAll(out, frame(encodeHello(error))) || !error.empty()) return 2;

    std::string payload;
    while (readFrame(in, payload)) {
        const auto calls = decodeCalls(payload);
        if (!calls) {
            std::fprintf(stderr, "sanvel-compare worker: a malformed request\n");
            return 2;
        }
        std::vector<Result> results;
        results.reserve(calls->size());
        // Nothing is written until the whole batch has run, so a crash in one call also loses the
        // results of the calls before it in that batch.
        for (const Call& call : *calls) results.push_back(run(entries, call));
        if (!writeAll(out, frame(encodeResults(results)))) return 2;
    }
    return 0;
}

}  // namespace sanvel::compare
