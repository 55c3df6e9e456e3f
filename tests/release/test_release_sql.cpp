// Both editions as installed into an official Linux Firebird root by
// install.sh: the program loads the root's own client library (the engine
// then runs in this process, embedded), makes WIN1251 and UTF8 databases,
// declares each edition with the shipped script statement by statement and
// runs the SQL suite's case tables over WIN1251 and UTF8 connections, then
// eight clients at once on attachments of their own. Built natively and for
// ARM64, where it runs under qemu-user (tests/linux_release_test.sh).
//   sanvel_release_sql cases ROOT SQL_DIR WORK_DIR [VERSION]
// The second form is the clients of a running server during an upgrade:
// sixteen threads, half of them on each edition's database, attach, call
// all nine functions 25 times and detach again, until STOP_FILE exists.
// SYSDBA's password comes from SANVEL_TEST_PASSWORD.
//   sanvel_release_sql clients ROOT HOST/PORT LEGACY_DB UDR_DB STOP_FILE
// Prints "N passed, M failed"; the exit code is 0 only when nothing failed.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "boundary/block.h"
#include "case_program.h"
#include "client_api.h"
#include "fbclient.h"
#include "sql_cases.h"

namespace sanvel::sql {

namespace {
ClientApi loaded;
}

const ClientApi& clientApi() { return loaded; }

namespace {

using namespace program;

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The root's client library: lib/ in a root laid out as /opt/firebird,
// the top of an embedded runtime's.
bool loadClient(const std::string& root) {
    setenv("FIREBIRD", root.c_str(), 1);
    std::string path = root + "/lib/libfbclient.so.2";
    if (!exists(path)) path = root + "/libfbclient.so.2";
    void* client = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (client == nullptr) {
        expect(false, "dlopen " + path + ": " + dlerror());
        return false;
    }
    bool complete = true;
#define SANVEL_CLIENT_LOAD(name)                                               \
    loaded.name = reinterpret_cast<decltype(loaded.name)>(dlsym(client, #name)); \
    if (loaded.name == nullptr) {                                              \
        expect(false, path + " has no " #name);                                \
        complete = false;                                                      \
    }
    SANVEL_CLIENT_FUNCTIONS(SANVEL_CLIENT_LOAD)
#undef SANVEL_CLIENT_LOAD
    return complete;
}

void runClientsAtOnce(const std::string& database, const std::string& label) {
    constexpr int kClients = 8;
    constexpr int kRounds = 40;
    std::vector<int> wrong(kClients, 0);
    std::vector<std::string> errors(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            try {
                Connection db(database, "WIN1251");
                for (int round = 0; round < kRounds; ++round)
                    if (!callMatches(db, cases::callFor(i, round))) ++wrong[i];
            } catch (const std::exception& error) {
                errors[i] = error.what();
            }
        });
    }
    for (auto& client : clients) client.join();
    for (int i = 0; i < kClients; ++i)
        expect(errors[i].empty() && wrong[i] == 0, label + ": client " + std::to_string(i) + ": " +
                                                        std::to_string(wrong[i]) + " wrong rows " + errors[i]);
}

int runCases(const std::string& root, const std::string& sqlDir, const std::string& work, const char* version) {
    std::printf("block implementation: %s\n", kBlockImplementation);
    if (!loadClient(root)) return 1;
    for (const Edition& edition : kEditions) {
        for (const Setting& setting : kSettings) {
            const std::string label = std::string(edition.name) + ", " + setting.databaseCharset + " database, " +
                                      setting.connectionCharset + " connection";
            const std::string path = work + "/" + edition.name + "-" + setting.databaseCharset + ".fdb";
            const bool first = std::string(setting.databaseCharset) == setting.connectionCharset;
            if (first && !declaredDatabase(path, setting.databaseCharset, sqlDir + "/" + edition.script)) continue;
            if (first && version != nullptr) {
                try {
                    Connection db(path, "NONE");
                    const Value engine =
                        db.scalar("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE");
                    expect(engine == version, label + ": engine " + engine.value_or("(NULL)") + ", not " + version);
                } catch (const std::exception& error) {
                    expect(false, label + ": engine version: " + error.what());
                }
            }
            runCaseTables(path, setting, label);
            if (first && std::string(setting.databaseCharset) == "WIN1251")
                runClientsAtOnce(path, std::string(edition.name) + ", eight clients at once");
        }
        std::printf("%s edition: %d passed, %d failed so far\n", edition.name, passed.load(), failed.load());
        std::fflush(stdout);
    }
    return 0;
}

// Clients of a server that keep attaching, calling and detaching while the
// modules are replaced under them: every call must give its row.
int runServerClients(const std::string& root, const std::string& server, const std::string& legacy,
                     const std::string& udr, const std::string& stopFile) {
    const char* password = std::getenv("SANVEL_TEST_PASSWORD");
    if (password == nullptr) {
        std::printf("SANVEL_TEST_PASSWORD is not set\n");
        return 2;
    }
    if (!loadClient(root)) return 1;
    const Credentials login{"SYSDBA", password};
    constexpr int kClients = 16;
    constexpr int kCallsPerAttachment = 25;
    std::vector<int> calls(kClients, 0), wrong(kClients, 0), attachments(kClients, 0);
    std::vector<std::string> errors(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            const std::string dsn = server + ":" + (i % 2 ? udr : legacy);
            try {
                // At least one attachment after the stop file appears, so
                // that the last ones load the modules installed last.
                for (bool last = false; !last;) {
                    last = exists(stopFile);
                    Connection db(dsn, "WIN1251", login);
                    ++attachments[i];
                    for (int call = 0; call < kCallsPerAttachment; ++call, ++calls[i])
                        if (!callMatches(db, cases::callFor(i, calls[i]))) ++wrong[i];
                }
            } catch (const std::exception& error) {
                errors[i] = error.what();
            }
        });
    }
    for (auto& client : clients) client.join();
    int total = 0, totalAttachments = 0;
    for (int i = 0; i < kClients; ++i) {
        total += calls[i];
        totalAttachments += attachments[i];
        expect(errors[i].empty() && wrong[i] == 0, "client " + std::to_string(i) + ": " + std::to_string(wrong[i]) +
                                                        " wrong rows of " + std::to_string(calls[i]) + " " + errors[i]);
    }
    std::printf("%d clients: %d calls of all nine functions in %d attachments\n", kClients, total, totalAttachments);
    return 0;
}

}  // namespace
}  // namespace sanvel::sql

int main(int argc, char** argv) {
    using namespace sanvel::sql;
    const std::string mode = argc > 1 ? argv[1] : "";
    int status = 2;
    if (mode == "cases" && (argc == 5 || argc == 6)) {
        status = runCases(argv[2], argv[3], argv[4], argc == 6 ? argv[5] : nullptr);
    } else if (mode == "clients" && argc == 7) {
        status = runServerClients(argv[2], argv[3], argv[4], argv[5], argv[6]);
    } else {
        std::printf("usage: sanvel_release_sql cases ROOT SQL_DIR WORK_DIR [VERSION]\n"
                    "       sanvel_release_sql clients ROOT HOST/PORT LEGACY_DB UDR_DB STOP_FILE\n");
        return 2;
    }
    std::printf("%d passed, %d failed\n", program::passed.load(), program::failed.load());
    return status == 0 && program::failed == 0 ? 0 : 1;
}
