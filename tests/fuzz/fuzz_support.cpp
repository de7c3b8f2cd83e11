// The start-up of every fuzz target.
#include <cstdio>
#include <cstdlib>

#include "platform/runtime_error.h"

// The routines under test are given only what their callers may give them, so no runtime
// error may reach the handler: one that does is a fault found.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InstallErrorHandler([](const ERROR& record) -> HandlerAnswer {
    std::fprintf(stderr, "runtime error raised: %d/%d %s (%s)\n", record.GENCODE, record.SUBCODE,
                 record.DESCRIPTION.c_str(), record.OPERATION.c_str());
    std::abort();
  });
  return 0;
}
