// The worker side of sanvel-compare: "sanvel-compare --worker MODULE" loads
// the module, answers hello, then runs the batches of calls that arrive on
// its standard input and writes their results to its standard output
// (frames.h). What the module itself prints goes to standard error.
#ifndef SANVEL_TOOLS_COMPARE_WORKER_H
#define SANVEL_TOOLS_COMPARE_WORKER_H

namespace sanvel::compare {

int runWorker(const char* modulePath);

}  // namespace sanvel::compare

#endif
