// The server's client functions the SQL tests call, as a table of pointers:
// on Linux the functions of the linked libfbclient, on Windows those of the
// fbclient.dll the test program loads from the runtime under test. The
// pointer types are the declared functions' own (stdcall on x86 Windows).
#ifndef SANVEL_TESTS_SQL_CLIENT_API_H
#define SANVEL_TESTS_SQL_CLIENT_API_H

#include <ibase.h>

#define SANVEL_CLIENT_FUNCTIONS(X)                                                                      \
    X(fb_interpret) X(isc_attach_database) X(isc_detach_database) X(isc_start_transaction)              \
    X(isc_commit_transaction) X(isc_rollback_transaction) X(isc_dsql_execute_immediate)                 \
    X(isc_dsql_allocate_statement) X(isc_dsql_free_statement) X(isc_dsql_prepare) X(isc_dsql_describe) \
    X(isc_dsql_execute) X(isc_dsql_fetch)

namespace sanvel::sql {

struct ClientApi {
#define SANVEL_CLIENT_POINTER(name) decltype(&::name) name = nullptr;
    SANVEL_CLIENT_FUNCTIONS(SANVEL_CLIENT_POINTER)
#undef SANVEL_CLIENT_POINTER
};

// The client the tests use.
const ClientApi& clientApi();

}  // namespace sanvel::sql

#endif
