// The UDR edition's module under a minimal host of its own, which does what
// the server's UDR engine does with it: loads it, calls its entry point to
// have its functions registered, makes a function object with a factory
// and runs it on a message, then unloads it.
//   - Load/unload cycles: thousands of them, the process's memory flat
//     after the first (each load used to leave its registration nodes).
//   - The heap full (address space capped, in a child process): a function
//     object the heap cannot give fails with the server's out-of-memory
//     error and the process goes on, on fresh threads; a function object
//     made before runs on fresh threads; once memory is free again, a new
//     one is made and answers.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#define FB_UDR_STATUS_TYPE ::Firebird::ThrowStatusWrapper
#include <firebird/UdrCppEngine.h>

#include "memory_cap.h"
#include "process_memory.h"

namespace sanvel::test {
namespace {

using Firebird::CheckStatusWrapper;

constexpr intptr_t kOutOfMemory = 335544430;  // isc_virmemexh

// A status that keeps the errors' address only: it allocates nothing.
class Status : public Firebird::IStatusImpl<Status, CheckStatusWrapper> {
public:
    void dispose() override {}
    void init() override {
        errors_ = clean_;
        code_ = 0;
    }
    unsigned getState() const override { return code_ != 0 ? STATE_ERRORS : 0; }
    void setErrors2(unsigned, const intptr_t* value) override { setErrors(value); }
    void setWarnings2(unsigned, const intptr_t*) override {}
    void setErrors(const intptr_t* value) override {
        errors_ = value;
        code_ = value[1];
    }
    void setWarnings(const intptr_t*) override {}
    const intptr_t* getErrors() const override { return errors_; }
    const intptr_t* getWarnings() const override { return clean_; }
    IStatus* clone() const override { return nullptr; }
    intptr_t code() const { return code_; }

private:
    static constexpr intptr_t clean_[] = {isc_arg_gds, 0, isc_arg_end};
    const intptr_t* errors_ = clean_;
    intptr_t code_ = 0;  // the first error's code, kept past the errors' life
};

class Context : public Firebird::IExternalContextImpl<Context, CheckStatusWrapper> {
public:
    Firebird::IMaster* getMaster() override { return nullptr; }
    Firebird::IExternalEngine* getEngine(CheckStatusWrapper*) override { return nullptr; }
    Firebird::IAttachment* getAttachment(CheckStatusWrapper*) override { return nullptr; }
    Firebird::ITransaction* getTransaction(CheckStatusWrapper*) override { return nullptr; }
    const char* getUserName() override { return "SYSDBA"; }
    const char* getDatabaseName() override { return "test"; }
    const char* getClientCharSet() override { return "WIN1251"; }
    int obtainInfoCode() override { return 0; }
    void* getInfo(int) override { return nullptr; }
    void* setInfo(int, void*) override { return nullptr; }
};

// Takes the factories the module registers.
class Plugin : public Firebird::IUdrPluginImpl<Plugin, CheckStatusWrapper> {
public:
    Firebird::IMaster* getMaster() override { return nullptr; }
    void registerFunction(CheckStatusWrapper*, const char* name, Firebird::IUdrFunctionFactory* factory) override {
        if (std::strcmp(name, "Lower") == 0) lower = factory;
        ++functions;
    }
    void registerProcedure(CheckStatusWrapper*, const char*, Firebird::IUdrProcedureFactory*) override {}
    void registerTrigger(CheckStatusWrapper*, const char*, Firebird::IUdrTriggerFactory*) override {}

    Firebird::IUdrFunctionFactory* lower = nullptr;
    int functions = 0;
};

// LOWER1251's messages, as sql/declare_sanvel_udr.sql declares them.
FB_MESSAGE(LowerIn, CheckStatusWrapper, (FB_INTL_VARCHAR(200, 52), text));
FB_MESSAGE(LowerOut, CheckStatusWrapper, (FB_INTL_VARCHAR(200, 52), result));

using EntryPoint = FB_BOOLEAN* (*)(Firebird::IStatus*, FB_BOOLEAN*, Firebird::IUdrPlugin*);

class LoadedModule {
public:
    LoadedModule() {
        handle_ = dlopen(SANVEL_UDR_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        auto entry = handle_ ? reinterpret_cast<EntryPoint>(dlsym(handle_, "firebird_udr_plugin")) : nullptr;
        if (entry != nullptr) entry(&status_, &unloaded_, &plugin_);
    }
    ~LoadedModule() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    bool ready() const { return plugin_.lower != nullptr && plugin_.functions == 9 && status_.code() == 0; }
    Firebird::IUdrFunctionFactory* lower() const { return plugin_.lower; }

private:
    void* handle_ = nullptr;
    Status status_;
    FB_BOOLEAN unloaded_ = FB_FALSE;
    Plugin plugin_;
};

// Lower's function object, or nullptr with the error's code in `code`.
Firebird::IExternalFunction* makeLower(Firebird::IUdrFunctionFactory* factory, intptr_t& code) {
    Status status;
    CheckStatusWrapper wrapper(&status);
    Context context;
    Firebird::IExternalFunction* item = factory->newItem(&wrapper, &context, nullptr);
    code = status.code();
    return item;
}

// What the function object gives for "ABC"; "(error)" when it fails.
std::string runLower(Firebird::IExternalFunction* item, char (&result)[201]) {
    Status status;
    CheckStatusWrapper wrapper(&status);
    Context context;
    LowerIn::Type in{};
    LowerOut::Type out{};
    in.text.set("ABC");
    in.textNull = FB_FALSE;
    item->execute(&wrapper, &context, &in, &out);
    if (status.code() != 0 || out.resultNull) return "(error)";
    std::memcpy(result, out.result.str, out.result.length);
    result[out.result.length] = '\0';
    return result;
}

TEST(UdrHost, LoadUnloadCyclesLeaveNothingBehind) {
#ifdef SANVEL_SANITIZED
    constexpr int kCycles = 300;
#else
    constexpr int kCycles = 5000;
#endif
    constexpr int kWarmUp = 50;
    long baseResident = 0;
    int wrong = 0;
    for (int i = 1; i <= kCycles; ++i) {
        {
            LoadedModule module;
            ASSERT_TRUE(module.ready()) << "cycle " << i << ": " << dlerror();
            intptr_t code = 0;
            Firebird::IExternalFunction* lower = makeLower(module.lower(), code);
            ASSERT_NE(lower, nullptr);
            char result[201];
            wrong += runLower(lower, result) != "abc";
            lower->dispose();
        }
        if (i == kWarmUp) baseResident = residentBytes();
    }
    EXPECT_EQ(wrong, 0);
#ifndef SANVEL_SANITIZED
    const long growth = residentBytes() - baseResident;
    EXPECT_LT(growth, 256 * 1024) << "resident bytes grew after cycle " << kWarmUp;
    std::printf("%d cycles: resident %+ld KB after cycle %d\n", kCycles, growth / 1024, kWarmUp);
#endif
}

#ifndef SANVEL_SANITIZED
// The child: its exit status is 0, or tells which check failed.
int child() {
    LoadedModule module;
    if (!module.ready()) return 10;
    intptr_t code = 0;
    Firebird::IExternalFunction* before = makeLower(module.lower(), code);
    if (before == nullptr) return 11;
    const int onFullHeap = onFreshThreadsWithTheHeapFull(4, [&](int) {
        intptr_t error = 0;
        if (makeLower(module.lower(), error) != nullptr || error != kOutOfMemory) return 1;
        char result[201];
        if (runLower(before, result) != "abc") return 2;
        return 0;
    });
    if (onFullHeap != 0) return onFullHeap < 0 ? 12 : onFullHeap;
    int fresh = -1;
    std::thread([&] {
        intptr_t error = 0;
        Firebird::IExternalFunction* item = makeLower(module.lower(), error);
        char result[201];
        fresh = item == nullptr ? 1 : (runLower(item, result) == "abc" ? 0 : 2);
        if (item != nullptr) item->dispose();
    }).join();
    before->dispose();
    return fresh == 0 ? 0 : 30 + fresh;
}

TEST(UdrHost, FunctionObjectsTheHeapCannotGiveFailTheirStatementAndTheProcessGoesOn) {
    expectChildSucceeds(child, "10: not loaded, 11, 12: set-up, 21: no out-of-memory error on a full "
                               "heap, 22: a call on a full heap, 3N: once memory is free again");
}
#endif

}  // namespace
}  // namespace sanvel::test
