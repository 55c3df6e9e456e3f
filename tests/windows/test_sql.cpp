// Both editions as an official Windows Firebird server uses them: the
// program loads the runtime's fbclient.dll, whose engine then runs in this
// process (embedded), makes WIN1251 and UTF8 databases, declares the
// functions with the shipped scripts statement by statement, and runs the
// SQL suite's own case tables, several clients at once on attachments of
// their own, and attach/call/detach cycles in which the server unloads the
// legacy module after each last detach, and the declarations check
// (sql/check_sanvel.sql, its block run through the client API: the runtimes
// have no isql) judging module names for Windows. Prints "N passed, M failed"; the
// exit code is 0 only when nothing failed.
//   test_sql.exe ROOT SQL_DIR WORK_DIR [CYCLES [EDITION]]
// ROOT: a private copy of the runtime whose firebird.conf allows SANVEL.dll
// and whose plugins\udr holds sanvel_udr.dll (tests/windows_servers_test.sh),
// or a server folder that the installer filled. EDITION (legacy or UDR)
// runs that edition alone: a server that has only the UDR edition.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "case_program.h"
#include "client_api.h"
#include "fbclient.h"
#include "process_state.h"
#include "sql_cases.h"

namespace sanvel::sql {

namespace {
ClientApi loaded;
}

const ClientApi& clientApi() { return loaded; }

namespace {

using sanvel::test::nextFreeSlot;
using sanvel::test::privateBytes;
using namespace program;

bool underWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Under Wine 8, GetMappedFileName names a mapped file \??\C:\... where
// Windows says \Device\HarddiskVolume1\.... The engine turns the name back
// into C:\... by the drives' QueryDosDevice targets, finds none that
// prefixes it, and refuses every lock file it maps ("Wrong file for memory
// mapping"). With C:'s target set to \??\C: (files on C: are still found
// through the prefix's dosdevices) the engine's own conversion gives the
// expected name. Only under Wine, and only for this Wine session.
void letWineMappedNamesConvert() {
    if (!underWine()) return;
    char target[MAX_PATH] = "";
    if (QueryDosDeviceA("C:", target, sizeof target) != 0 && std::string(target) == "\\??\\C:") return;
    const bool changed = DefineDosDeviceA(DDD_REMOVE_DEFINITION, "C:", nullptr) != 0 &&
                         DefineDosDeviceA(DDD_RAW_TARGET_PATH, "C:", "\\??\\C:") != 0;
    expect(changed, "Wine: C: target for mapped file names: error " + std::to_string(GetLastError()));
}

// Firebird 5 names its shared objects in a private namespace. Wine 8 has
// none of those KERNEL32 functions, and a call to a missing one ends the
// process. These stand-ins fail the way a refused call fails on Windows,
// so the engine takes its own way for a namespace it cannot have.
HANDLE WINAPI noBoundaryDescriptor(LPCSTR, ULONG) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}
BOOL WINAPI noSidForBoundary(HANDLE*, PSID) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}
HANDLE WINAPI noPrivateNamespace(LPSECURITY_ATTRIBUTES, LPVOID, LPCSTR) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}
HANDLE WINAPI noOpenPrivateNamespace(LPVOID, LPCSTR) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}
VOID WINAPI noDeleteBoundaryDescriptor(HANDLE) {}
BOOLEAN WINAPI noClosePrivateNamespace(HANDLE, ULONG) { return FALSE; }

struct StandIn {
    const char* name;
    void* function;
};

const StandIn kPrivateNamespaceStandIns[] = {
    {"CreateBoundaryDescriptorA", reinterpret_cast<void*>(&noBoundaryDescriptor)},
    {"AddSIDToBoundaryDescriptor", reinterpret_cast<void*>(&noSidForBoundary)},
    {"CreatePrivateNamespaceA", reinterpret_cast<void*>(&noPrivateNamespace)},
    {"OpenPrivateNamespaceA", reinterpret_cast<void*>(&noOpenPrivateNamespace)},
    {"DeleteBoundaryDescriptor", reinterpret_cast<void*>(&noDeleteBoundaryDescriptor)},
    {"ClosePrivateNamespace", reinterpret_cast<void*>(&noClosePrivateNamespace)},
};

// Points a module's KERNEL32 imports of the given names at the stand-ins;
// the number of imports replaced.
int replaceKernelImports(HMODULE module, std::span<const StandIn> standIns) {
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return 0;
    int replaced = 0;
    for (auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         import->Name != 0; ++import) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + import->Name), "KERNEL32.dll") != 0) continue;
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
        auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            for (const StandIn& standIn : standIns) {
                if (std::string(reinterpret_cast<const char*>(byName->Name)) != standIn.name) continue;
                DWORD protection;
                VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, PAGE_READWRITE, &protection);
                addresses->u1.Function = reinterpret_cast<decltype(addresses->u1.Function)>(standIn.function);
                VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, protection, &protection);
                ++replaced;
            }
        }
    }
    return replaced;
}

// Under Wine, the client and the engine get the stand-ins before their
// first call; the engine is loaded here from the root's plugins so that the
// server's own later load finds it loaded.
void standInForWineGaps(HMODULE client, const std::string& root) {
    if (!underWine() || GetProcAddress(GetModuleHandleA("KERNEL32.dll"), "CreateBoundaryDescriptorA") != nullptr)
        return;
    int replaced = replaceKernelImports(client, kPrivateNamespaceStandIns);
    for (const char* engine : {"engine12.dll", "engine13.dll"}) {
        const std::string path = root + "\\plugins\\" + engine;
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module != nullptr) replaced += replaceKernelImports(module, kPrivateNamespaceStandIns);
    }
    if (replaced > 0) std::printf("Wine: %d private-namespace imports answered by stand-ins\n", replaced);
}

bool loadClient(const std::string& root) {
    letWineMappedNamesConvert();
    const std::string path = root + "\\fbclient.dll";
    // The engine finds its configuration, plugins and messages in the root;
    // the root's run-time DLLs are found beside fbclient.dll.
    SetEnvironmentVariableA("FIREBIRD", root.c_str());
    HMODULE client = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (client == nullptr) {
        expect(false, "LoadLibrary " + path + ": error " + std::to_string(GetLastError()));
        return false;
    }
    standInForWineGaps(client, root);
    bool complete = true;
#define SANVEL_CLIENT_LOAD(name)                                                             \
    loaded.name = reinterpret_cast<decltype(loaded.name)>(                                   \
        reinterpret_cast<void*>(GetProcAddress(client, #name)));                             \
    if (loaded.name == nullptr) {                                                            \
        expect(false, "fbclient.dll has no " #name);                                         \
        complete = false;                                                                    \
    }
    SANVEL_CLIENT_FUNCTIONS(SANVEL_CLIENT_LOAD)
#undef SANVEL_CLIENT_LOAD
    return complete;
}

struct Client {
    std::string database;
    int number = 0;
    int rounds = 0;
    int wrong = 0;
    std::string error;
};

DWORD WINAPI runClient(LPVOID parameter) {
    auto* client = static_cast<Client*>(parameter);
    try {
        Connection db(client->database, "WIN1251");
        for (int round = 0; round < client->rounds; ++round)
            if (!callMatches(db, cases::callFor(client->number, round))) ++client->wrong;
    } catch (const std::exception& error) {
        client->error = error.what();
    }
    return 0;
}

void runClientsAtOnce(const std::string& database, const std::string& label) {
    constexpr int kClients = 8;
    constexpr int kRounds = 40;
    Client clients[kClients];
    HANDLE threads[kClients];
    for (int i = 0; i < kClients; ++i) {
        clients[i].database = database;
        clients[i].number = i;
        clients[i].rounds = kRounds;
        threads[i] = CreateThread(nullptr, 0, runClient, &clients[i], 0, nullptr);
        expect(threads[i] != nullptr, label + ": CreateThread");
    }
    WaitForMultipleObjects(kClients, threads, TRUE, INFINITE);
    for (int i = 0; i < kClients; ++i) {
        CloseHandle(threads[i]);
        expect(clients[i].error.empty() && clients[i].wrong == 0,
               label + ": client " + std::to_string(i) + ": " + std::to_string(clients[i].wrong) + " wrong rows " +
                   clients[i].error);
    }
}

// Attach, one call of all nine functions, detach: the last detach closes
// the database, and the server may unload the legacy module with it.
void runCycles(const std::string& database, int cycles) {
    const int warmUp = std::max(1, std::min(100, cycles / 3));
    constexpr SIZE_T kMemoryBound = 2 * 1024 * 1024;
    DWORD slotAfterWarmUp = 0;
    SIZE_T bytesAfterWarmUp = 0;
    int wrong = 0, unloaded = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        try {
            Connection db(database, "WIN1251");
            if (!callMatches(db, cases::callFor(cycle % 16, cycle))) ++wrong;
        } catch (const std::exception& error) {
            expect(false, "cycle " + std::to_string(cycle) + ": " + error.what());
            return;
        }
        if (GetModuleHandleA("SANVEL.dll") == nullptr) ++unloaded;
        if (cycle + 1 == warmUp) {
            slotAfterWarmUp = nextFreeSlot();
            bytesAfterWarmUp = privateBytes();
        }
        // Progress, so that a process that dies shows how far it came.
        if ((cycle + 1) % 250 == 0) {
            std::printf("cycle %d: next free thread-storage slot %lu, private bytes %.1f MB\n", cycle + 1,
                        static_cast<unsigned long>(nextFreeSlot()), privateBytes() / 1048576.0);
            std::fflush(stdout);
        }
    }
    const DWORD slot = nextFreeSlot();
    const SIZE_T bytes = privateBytes();
    std::printf("cycles: %d, module unloaded after %d of them; next free thread-storage slot %lu after %d, %lu "
                "at the end; private bytes %.1f MB after %d, %.1f MB at the end\n",
                cycles, unloaded, static_cast<unsigned long>(slotAfterWarmUp), warmUp,
                static_cast<unsigned long>(slot), bytesAfterWarmUp / 1048576.0, warmUp, bytes / 1048576.0);
    expect(wrong == 0, "cycles: " + std::to_string(wrong) + " wrong rows");
    expect(slot <= slotAfterWarmUp, "cycles: the next free thread-storage slot grew from " +
                                        std::to_string(slotAfterWarmUp) + " to " + std::to_string(slot));
    expect(bytes <= bytesAfterWarmUp + kMemoryBound, "cycles: private bytes grew by " +
                                                         std::to_string((bytes - bytesAfterWarmUp) / 1024) + " KB");
}

// The check's lines as the README shows them, wrapped lines joined and each
// run of blanks one blank.
std::vector<std::string> checkLines(Connection& db, const std::string& script) {
    const std::size_t start = script.find("EXECUTE BLOCK");
    const std::size_t end = script.find("END^", start);
    std::vector<std::string> lines;
    for (const Row& row : db.query(script.substr(start, end + 3 - start))) {
        std::string line = row.empty() || !row[0] ? "" : *row[0];
        const bool continued = line.rfind("        ", 0) == 0 && !lines.empty();
        std::string joined;
        for (char c : line)
            if (c != ' ' || (!joined.empty() && joined.back() != ' ')) joined += c;
        while (!joined.empty() && joined.back() == ' ') joined.pop_back();
        if (joined.empty()) continue;
        if (continued)
            lines.back() += " " + joined;
        else
            lines.push_back(joined);
    }
    return lines;
}

// On a Windows server the module names that Linux cannot load are only
// warnings, and the one Windows cannot load, 'SANVEL.so', is an error.
void runCheckOfModuleNames(const std::string& work, const std::string& sqlDir) {
    const std::string path = work + "\\check-module-names.fdb";
    std::remove(path.c_str());
    try {
        createDatabase(path, "WIN1251");
        Connection db(path, "WIN1251");
        db.execute("DECLARE EXTERNAL FUNCTION GETFIO CSTRING(250) RETURNS CSTRING(200) ENTRY_POINT 'GetFio' "
                   "MODULE_NAME 'sanvel'");
        db.execute("DECLARE EXTERNAL FUNCTION GETHBS SMALLINT RETURNS CSTRING(1) ENTRY_POINT 'GetHBS' "
                   "MODULE_NAME 'SANVEL.dll'");
        db.execute("DECLARE EXTERNAL FUNCTION LOWER1251 CSTRING(200) RETURNS CSTRING(200) ENTRY_POINT 'Lower' "
                   "MODULE_NAME 'SANVEL.so'");
        const std::vector<std::string> lines = checkLines(db, readFile(sqlDir + "\\check_sanvel.sql"));
        const std::vector<std::string> expected = {
            "GETFIO GetFio warning: module name 'sanvel' is found on Windows only: Linux looks for sanvel.so, the "
            "module is SANVEL.so",
            "GETHBS GetHBS warning: module name 'SANVEL.dll' is found on Windows only; 'SANVEL' is found on both",
            "LOWER1251 Lower error: module name 'SANVEL.so' is not found on Windows, which looks for a DLL; declare "
            "MODULE_NAME 'SANVEL'",
            "Not declared: RepSub, GetPalata, GetBrigada, GetAgeStr, GetAge, GetAlias.",
            "Module names judged for Windows: the database file name starts with " + path.substr(0, 3) + ".",
            "Summary: 3 functions, 0 ok, 2 with warnings, 1 with errors."};
        const std::vector<std::string> found(lines.begin() + (lines.empty() ? 0 : 1),
                                             lines.begin() + std::min<std::size_t>(lines.size(), expected.size() + 1));
        std::string shown;
        for (const std::string& line : lines) shown += "\n  " + line;
        expect(found == expected, "the check on Windows:" + shown);
    } catch (const std::exception& error) {
        expect(false, "the check on Windows: " + std::string(error.what()));
    }
}

}  // namespace
}  // namespace sanvel::sql

int main(int argc, char** argv) {
    using namespace sanvel::sql;
    using namespace sanvel::sql::program;
    if (argc < 4) {
        std::printf("usage: test_sql.exe ROOT SQL_DIR WORK_DIR [CYCLES [EDITION]]\n");
        return 2;
    }
    const std::string root = argv[1], sqlDir = argv[2], work = argv[3];
    const int cycles = argc > 4 ? std::atoi(argv[4]) : 0;
    const std::string onlyEdition = argc > 5 ? argv[5] : "";
    if (loadClient(root)) {
        std::string legacyDatabase;
        for (const Edition& edition : kEditions) {
            if (!onlyEdition.empty() && onlyEdition != edition.name) continue;
            for (const Setting& setting : kSettings) {
                const std::string label = std::string(edition.name) + ", " + setting.databaseCharset + " database, " +
                                          setting.connectionCharset + " connection";
                const std::string path = work + "\\" + edition.name + "-" + setting.databaseCharset + ".fdb";
                const bool first = std::string(setting.databaseCharset) == setting.connectionCharset;
                if (first && !declaredDatabase(path, setting.databaseCharset, sqlDir + "\\" + edition.script)) continue;
                runCaseTables(path, setting, label);
                if (first && std::string(setting.databaseCharset) == "WIN1251") {
                    runClientsAtOnce(path, std::string(edition.name) + ", clients at once");
                    if (std::string(edition.name) == "legacy") legacyDatabase = path;
                }
            }
            std::printf("%s edition: %d passed, %d failed so far\n", edition.name, passed.load(), failed.load());
            std::fflush(stdout);
        }
        if (onlyEdition.empty()) runCheckOfModuleNames(work, sqlDir);
        if (cycles > 0 && !legacyDatabase.empty()) runCycles(legacyDatabase, cycles);
    }
    std::printf("%d passed, %d failed\n", passed.load(), failed.load());
    return failed == 0 ? 0 : 1;
}
