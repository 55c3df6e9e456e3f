// The module in a Firebird SuperServer of this test's own: a private root,
// the loopback only, a free port, a SYSDBA password made for this run and
// never shown. Sixteen client connections call all nine functions at once,
// each with inputs of its own, and check every result.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "fbclient.h"
#include "harness.h"
#include "sql_cases.h"

namespace sanvel::sql {
namespace {

int freeLoopbackPort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port on the loopback");
    close(probe);
    return ntohs(address.sin_port);
}

bool accepting(int port) {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return connected;
}

// The local addresses of the sockets listening on a TCP port, as the
// kernel lists them (/proc/net/tcp and tcp6): "127.0.0.1", "0.0.0.0", "::"...
std::vector<std::string> listeningAddresses(int port) {
    std::vector<std::string> addresses;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const std::size_t colon = local.find(':');
            if (state != "0A" || colon == std::string::npos || std::stoi(local.substr(colon + 1), nullptr, 16) != port)
                continue;
            // The address as 32-bit words in the host's byte order.
            const std::string hex = local.substr(0, colon);
            unsigned char bytes[16] = {};
            for (std::size_t word = 0; word * 8 < hex.size(); ++word) {
                const std::uint32_t value = static_cast<std::uint32_t>(std::stoul(hex.substr(word * 8, 8), nullptr, 16));
                std::memcpy(bytes + word * 4, &value, 4);
            }
            char text[INET6_ADDRSTRLEN] = {};
            inet_ntop(hex.size() == 8 ? AF_INET : AF_INET6, bytes, text, sizeof text);
            addresses.emplace_back(text);
        }
    }
    return addresses;
}

std::string randomPassword() {
    unsigned char bytes[12];
    std::ifstream random("/dev/urandom", std::ios::binary);
    random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    if (!random) throw std::runtime_error("no /dev/urandom");
    static const char digits[] = "0123456789abcdef";
    std::string password;
    for (unsigned char b : bytes) {
        password += digits[b >> 4];
        password += digits[b & 15];
    }
    return password;
}

// Has a private root's server listen on the loopback at the given port, with
// a security database of the server's own version, made embedded, that
// holds SYSDBA's password for this run. The script holds it for a moment only.
void serveOnTheLoopback(const std::string& root, int port, const std::string& password) {
    {
        std::ofstream conf(root + "/firebird.conf", std::ios::app);
        conf << "RemoteBindAddress = 127.0.0.1\nRemoteServicePort = " << port << "\n"
             << "SecurityDatabase = " << root << "/security.fdb\n";
    }
    const std::string script = root + "/password.sql";
    {
        std::ofstream out(script);
        chmod(script.c_str(), 0600);
        out << "CREATE DATABASE '" << root << "/security.fdb';\n"
            << "CREATE USER SYSDBA PASSWORD '" << password << "' USING PLUGIN Srp;\nCOMMIT;\n";
    }
    const int set = run({SANVEL_ISQL, "-q", "-bail", "-user", "SYSDBA", "-i", script}, {"FIREBIRD=" + root});
    std::remove(script.c_str());
    if (set != 0) throw std::runtime_error("SYSDBA password");
}

// A server process of the test's own; it is stopped when this object goes,
// and the kernel stops it should the test process die first.
class Server {
public:
    Server(const std::string& root, int port) : port_(port) {
        const std::string lockDir = root + "/lock";
        mkdir(lockDir.c_str(), 0700);
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            setenv("FIREBIRD", root.c_str(), 1);
            setenv("FIREBIRD_LOCK", lockDir.c_str(), 1);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            // No "-p PORT": given a port on its command line, Debian's 3.0
            // server listens on every interface and ignores RemoteBindAddress.
            // The root's firebird.conf names the port and the address.
            execl(SANVEL_FIREBIRD_SERVER, SANVEL_FIREBIRD_SERVER, static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!accepting(port_)) {
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                throw std::runtime_error("the server stopped at start");
            }
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the server did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~Server() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status;
            for (int i = 0; i < 30 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }

private:
    int port_;
    pid_t pid_ = -1;
};

class SqlServer : public testing::Test {
protected:
    // A failure here fails every test of the suite (an assertion would
    // only have them skipped).
    static void SetUpTestSuite() {
        try {
            startServer();
        } catch (const std::exception& error) {
            setupError_ = new std::string(error.what());
        }
    }

    void SetUp() override {
        if (setupError_ != nullptr) FAIL() << "server not started: " << *setupError_;
    }

    static void require(bool done, const std::string& what) {
        if (!done) throw std::runtime_error(what);
    }

    static void startServer() {
        // Each test process its own root and database: ctest may run the
        // tests of this suite side by side.
        root_ = new std::string(workDir() + "/server-root-" + std::to_string(getpid()));
        const std::string& root = *root_;
        // A copy of the root the test run is given, so that the server runs
        // the same version; the package test points it at the installed
        // modules.
        require(makePrivateRoot(root) == 0, "private root");
        const int port = freeLoopbackPort();
        password_ = new std::string(randomPassword());
        serveOnTheLoopback(root, port, *password_);

        database_ = new std::string(root + "/server.fdb");
        createDeclaredDatabase(*database_, "WIN1251");
        udrDatabase_ = new std::string(root + "/server_udr.fdb");
        createDeclaredDatabase(*udrDatabase_, "WIN1251", {shippedScript(kUdrScript)});
        server_ = new Server(root, port);
    }

    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        if (root_ != nullptr) run({"rm", "-rf", *root_});
        delete root_;
        delete database_;
        delete udrDatabase_;
        delete password_;
    }

    static std::unique_ptr<Connection> connect(const std::string& database, const std::string& charset) {
        return std::make_unique<Connection>("127.0.0.1/" + std::to_string(server_->port()) + ":" + database, charset,
                                            Credentials{"SYSDBA", *password_});
    }

    static void sixteenClientsCallEveryFunction(const std::string& database);

    static inline std::string* setupError_ = nullptr;
    static inline std::string* root_ = nullptr;
    static inline Server* server_ = nullptr;
    static inline std::string* database_ = nullptr;
    static inline std::string* udrDatabase_ = nullptr;
    static inline std::string* password_ = nullptr;
};

// The server listens on the loopback alone, not on every interface.
TEST_F(SqlServer, ListensOnTheLoopbackOnly) {
    EXPECT_EQ(listeningAddresses(server_->port()), std::vector<std::string>{"127.0.0.1"});
}

TEST_F(SqlServer, RefusesAWrongPassword) {
    EXPECT_THROW(Connection("127.0.0.1/" + std::to_string(server_->port()) + ":" + *database_, "WIN1251",
                            Credentials{"SYSDBA", "masterkey"}),
                 DatabaseError);
}

// The server's engine is the version the test run is given: over an
// official runtime, Debian's server binary serves that runtime's engine.
TEST_F(SqlServer, ServesTheGivenVersion) {
    const char* expected = std::getenv("SANVEL_TEST_FIREBIRD_VERSION");
    if (expected == nullptr || *expected == 0) GTEST_SKIP() << "SANVEL_TEST_FIREBIRD_VERSION not set";
    auto db = connect(*udrDatabase_, "WIN1251");
    EXPECT_EQ(engineVersion(*db), expected);
    EXPECT_EQ(db->scalar("SELECT RDB$GET_CONTEXT('SYSTEM', 'NETWORK_PROTOCOL') FROM RDB$DATABASE"), "TCPv4");
}

using cases::Call;
using cases::callFor;

void SqlServer::sixteenClientsCallEveryFunction(const std::string& database) {
    constexpr int kClients = 16;
    constexpr int kRounds = 150;
    // Every expected row is made before the clients start.
    std::vector<std::vector<Call>> calls(kClients);
    for (int client = 0; client < kClients; ++client)
        for (int round = 0; round < kRounds; ++round) calls[client].push_back(callFor(client, round));

    std::atomic<int> checked{0}, wrong{0};
    std::vector<std::string> errors(kClients);
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client) {
        clients.emplace_back([&, client] {
            try {
                auto db = connect(database, "WIN1251");
                for (const Call& call : calls[client]) {
                    const Rows rows = db->query(call.sql);
                    if (rows.size() != 1 || rows[0].size() != call.expected.size()) {
                        ++wrong;
                        continue;
                    }
                    for (std::size_t i = 0; i < call.expected.size(); ++i) {
                        if (rows[0][i] != call.expected[i]) {
                            if (wrong++ == 0) errors[client] = call.sql + " column " + std::to_string(i);
                        }
                    }
                    ++checked;
                }
            } catch (const std::exception& error) {
                errors[client] = error.what();
                ++wrong;
            }
        });
    }
    for (auto& thread : clients) thread.join();
    for (const auto& error : errors) EXPECT_EQ(error, "");
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(checked.load(), kClients * kRounds);
}

TEST_F(SqlServer, SixteenClientsCallEveryFunctionAtOnce) { sixteenClientsCallEveryFunction(*database_); }

TEST_F(SqlServer, SixteenClientsCallEveryUdrFunctionAtOnce) { sixteenClientsCallEveryFunction(*udrDatabase_); }

// As the README has an administrator declare the functions: isql through the
// running server, the password from ISC_PASSWORD, while an application holds
// the database open. isql opening the file itself is refused then.
TEST_F(SqlServer, DeclaresThroughTheServerWhileItHoldsTheDatabase) {
    const std::string dsnPrefix = "127.0.0.1/" + std::to_string(server_->port()) + ":";
    const std::vector<std::string> password = {"ISC_PASSWORD=" + *password_};
    for (const char* script : {kLegacyScript, kUdrScript}) {
        const std::string path = *root_ + "/held_" + script + ".fdb";
        createDeclaredDatabase(path, "WIN1251", {});
        const auto application = connect(path, "WIN1251");

        EXPECT_NE(run({SANVEL_ISQL, "-q", "-bail", "-i", shippedScript(script), path}), 0) << script;
        ASSERT_EQ(run({SANVEL_ISQL, "-q", "-bail", "-user", "SYSDBA", "-i", shippedScript(script), dsnPrefix + path},
                      password),
                  0)
            << script;

        const std::string checked = path + ".check.txt";
        ASSERT_EQ(run({SANVEL_ISQL, "-q", "-bail", "-user", "SYSDBA", "-i", shippedScript("check_sanvel.sql"), "-o",
                       checked, dsnPrefix + path},
                      password),
                  0)
            << script;
        const std::string printed = readFile(checked);
        EXPECT_NE(printed.find("Summary: 9 functions, 9 ok, 0 with warnings, 0 with errors."), std::string::npos)
            << printed;

        EXPECT_EQ(connect(path, "WIN1251")->scalar("SELECT GETFIO('Ivanov Ivan Ivanovich') FROM RDB$DATABASE"),
                  "Ivanov I.I.")
            << script;
    }
}

// cmake --install run again while sixteen clients call the installed modules
// through a server that has them loaded: the install replaces each file by
// rename, so the server keeps the pages of the file it loaded and no call
// fails. An install that wrote into the loaded file would take the server
// down at once.
class InstallUnderLoad : public testing::Test {
protected:
    void SetUp() override {
        root_ = workDir() + "/install-root-" + std::to_string(getpid());
        destdir_ = workDir() + "/install-" + std::to_string(getpid());
        run({"rm", "-rf", root_, destdir_});
        ASSERT_EQ(install(), 0) << "cmake --install into " << destdir_ << ":\n" << installOutput_;
        const char* given = std::getenv("FIREBIRD");
        ASSERT_EQ(run({"bash", SANVEL_FBROOT_SCRIPT, root_, destdir_ + SANVEL_INSTALL_UDF_DIR,
                       destdir_ + SANVEL_INSTALL_UDR_DIR},
                      given != nullptr ? std::vector<std::string>{std::string("SANVEL_FIREBIRD_ROOT=") + given}
                                       : std::vector<std::string>{}),
                  0);
        const int port = freeLoopbackPort();
        password_ = randomPassword();
        serveOnTheLoopback(root_, port, password_);
        createDeclaredDatabase(root_ + "/legacy.fdb", "WIN1251");
        createDeclaredDatabase(root_ + "/udr.fdb", "WIN1251", {shippedScript(kUdrScript)});
        server_ = std::make_unique<Server>(root_, port);
    }

    void TearDown() override {
        server_.reset();
        run({"rm", "-rf", root_, destdir_});
    }

    int install() {
        return run({SANVEL_CMAKE, "--install", SANVEL_BUILD_DIR}, {"DESTDIR=" + destdir_}, &installOutput_);
    }

    std::unique_ptr<Connection> connect(const std::string& database) {
        return std::make_unique<Connection>("127.0.0.1/" + std::to_string(server_->port()) + ":" + root_ + "/" +
                                                database,
                                            "WIN1251", Credentials{"SYSDBA", password_});
    }

    // The server maps a module file that is no longer in its folder: the
    // one it loaded before the install renamed a new file over it.
    bool mapsAReplacedFile(const std::string& name) { return serverMaps().find("/" + name + " (deleted)\n") != npos; }
    // The server maps the file that is in the folder now.
    bool mapsTheInstalledFile(const std::string& name) { return serverMaps().find("/" + name + "\n") != npos; }
    std::string serverMaps() { return readFile("/proc/" + std::to_string(server_->pid()) + "/maps"); }
    static constexpr auto npos = std::string::npos;

    std::string root_, destdir_, password_, installOutput_;
    std::unique_ptr<Server> server_;
};

TEST_F(InstallUnderLoad, SixteenClientsCallEveryFunctionWhileTheModulesAreInstalledAgain) {
    constexpr int kClients = 16;
    constexpr int kInstalls = 5;
    std::atomic<bool> installing{true};
    std::atomic<int> started{0}, checked{0}, wrong{0};
    std::vector<std::string> errors(kClients);
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client) {
        clients.emplace_back([&, client] {
            try {
                // Half the clients on each edition.
                auto db = connect(client % 2 == 0 ? "legacy.fdb" : "udr.fdb");
                for (int round = 0; installing || round < 20; ++round) {
                    const Call call = callFor(client, round);
                    const Rows rows = db->query(call.sql);
                    if (round == 0) ++started;
                    if (rows.size() != 1 || rows[0] != call.expected) {
                        if (wrong++ == 0) errors[client] = call.sql;
                    }
                    ++checked;
                }
            } catch (const std::exception& error) {
                errors[client] = error.what();
                ++wrong;
            }
        });
    }
    // Every client has called once: both modules are loaded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (started < kClients && wrong == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int installed = 0;
    for (int i = 0; i < kInstalls && wrong == 0; ++i) {
        if (install() != 0) break;
        ++installed;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const bool legacyReplaced = mapsAReplacedFile("SANVEL.so");
    const bool udrReplaced = mapsAReplacedFile("libsanvel_udr.so");
    installing = false;
    for (auto& thread : clients) thread.join();

    EXPECT_EQ(installed, kInstalls) << installOutput_;
    for (const auto& error : errors) EXPECT_EQ(error, "");
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GE(checked.load(), kClients * 20);
    // The installs did replace the files the server had loaded.
    EXPECT_TRUE(legacyReplaced);
    EXPECT_TRUE(udrReplaced);
    // The server is still there for a new client, which, with every other
    // connection gone, gets the new legacy module; the UDR module stays the
    // one loaded first until the server restarts.
    const auto fresh = connect("legacy.fdb");
    EXPECT_EQ(fresh->scalar("SELECT GETFIO('Ivanov Ivan Ivanovich') FROM RDB$DATABASE"), "Ivanov I.I.");
    EXPECT_TRUE(mapsTheInstalledFile("SANVEL.so"));
    EXPECT_FALSE(mapsAReplacedFile("SANVEL.so"));
    EXPECT_TRUE(mapsAReplacedFile("libsanvel_udr.so"));
}

}  // namespace
}  // namespace sanvel::sql
