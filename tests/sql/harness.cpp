/*
 * Runs the server's command-line tools as child processes and works out, from environment
 * variables, which server, folders and scripts a test uses. Most paths lead through run(), which
 * starts a program and waits for it; createDeclaredDatabase() and runScript() hand it isql
 * scripts. dsn() decides between embedded access and a server address, and on its first call with
 * a server root it also puts the login into this process's environment, from where children and
 * the client library take it. Names that come from testFileName() exist only while a test is
 * running.
 */
#include "harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "fbclient.h"

// POSIX leaves this declaration to the program; run() copies the variables from it.
extern char** environ;

namespace sanvel::sql {

std::string workDir() {
    // Each server version the suite runs against has a folder of its own.
    const char* given = std::getenv("SANVEL_TEST_WORK_DIR");
    const std::string dir = given != nullptr ? given : SANVEL_SQL_WORK_DIR;
    // The result is ignored because the folder usually exists already. Only the last level is
    // made, so the parent must be there.
    mkdir(dir.c_str(), 0700);
    return dir;
}

std::string testFileName() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized tests have slashes in their names:
    // Declarations/SqlCheck.GivesTheVerdicts/Shipped becomes
    // Declarations_SqlCheck.GivesTheVerdicts_Shipped, one file name and not a path.
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

int run(const std::vector<std::string>& command, const std::vector<std::string>& environment, std::string* output) {
    std::vector<char*> argv;
    for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // The additions stand before the inherited variables, so that glibc's getenv in the child
    // finds them first.
    std::vector<std::string> variables(environment);
    for (char** entry = environ; *entry != nullptr; ++entry) variables.emplace_back(*entry);
    std::vector<char*> envp;
    // The pointers are taken once the vector is complete; a later emplace_back could move the
    // strings.
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The test's name is asked for only with output wanted, so other calls work outside a running
    // test too.
    const std::string capture = output != nullptr ? workDir() + "/" + testFileName() + ".output" : "";
    if (output != nullptr) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Must follow the open: it makes stderr a copy of what stdout is at that moment, the
        // capture file.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t pid;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) throw std::runtime_error("cannot start " + command[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (output != nullptr) {
        *output = readFile(capture);
        std::remove(capture.c_str());
    }
    // Ended by a signal: 128 plus its number, as a shell reports it (139 for
    // SIGSEGV).
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string dsn(const std::string& path) {
    // Worked out once per process. If it throws, the static stays unset and the next call tries
    // again.
    static const std::string prefix = [] {
        const char* root = std::getenv("SANVEL_TEST_SERVER_ROOT");
        if (root == nullptr || *root == 0) return std::string();
        std::string address = readFile(std::string(root) + "/server");
        std::string password = readFile(std::string(root) + "/password");
        while (!address.empty() && address.back() == '\n') address.pop_back();
        while (!password.empty() && password.back() == '\n') password.pop_back();
        if (address.empty() || password.empty()) throw std::runtime_error(std::string("no server started in ") + root);
        // A child sees these only if dsn() ran before run() copied the environment; the callers
        // here build their arguments or script with dsn() first.
        setenv("ISC_USER", "SYSDBA", 1);
        setenv("ISC_PASSWORD", password.c_str(), 1);
        return address + ":";
    }();
    return prefix + path;
}

int serverMajor() {
    const char* version = std::getenv("SANVEL_TEST_FIREBIRD_VERSION");
    return version != nullptr ? std::atoi(version) : 0;
}

std::string moduleDir(const char* variable) {
    const char* installed = std::getenv(variable);
    return installed != nullptr ? installed : SANVEL_MODULE_DIR;
}

int makePrivateRoot(const std::string& root) {
    const char* given = std::getenv("FIREBIRD");
    return run({"bash", SANVEL_FBROOT_SCRIPT, root, moduleDir("SANVEL_TEST_UDF_DIR"), moduleDir("SANVEL_TEST_UDR_DIR")},
               given != nullptr ? std::vector<std::string>{std::string("SANVEL_FIREBIRD_ROOT=") + given}
                                : std::vector<std::string>{});
}

std::string shippedScript(const std::string& name) {
    // The package test points the suite at the installed scripts.
    const char* installed = std::getenv("SANVEL_TEST_SQL_DIR");
    return std::string(installed != nullptr ? installed : SANVEL_SQL_DIR) + "/" + name;
}

void createDeclaredDatabase(const std::string& path, const std::string& charset,
                            const std::vector<std::string>& scripts) {
    // CREATE DATABASE refuses a file that exists.
    std::remove(path.c_str());
    const std::string script = path + ".create.sql";
    {
        // The block closes the stream, so the script is complete on disk before isql opens it.
        std::ofstream out(script);
        out << "SET SQL DIALECT 3;\n"
            << "CREATE DATABASE '" << dsn(path) << "' DEFAULT CHARACTER SET " << charset << ";\n";
        for (const auto& input : scripts) out << "INPUT '" << input << "';\n";
    }
    // With -bail the first failing statement ends isql with a non-zero code. The script is then
    // left in place for a look, since the removal comes after the throw.
    if (run({SANVEL_ISQL, "-q", "-bail", "-i", script}) != 0)
        throw std::runtime_error("isql-fb could not create " + path);
    std::remove(script.c_str());
}

int runScript(const std::string& database, const std::string& script) {
    return run({SANVEL_ISQL, "-q", "-bail", "-i", script, dsn(database)});
}

std::string engineVersion(Connection& db) {
    return db.scalar("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE").value_or("");
}

int engineMajor(Connection& db) { return std::atoi(engineVersion(db).c_str()); }

}  // namespace sanvel::sql
