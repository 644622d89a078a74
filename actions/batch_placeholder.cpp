// placeholder until the batch runner lands: batches are not run.
#include "actions/batch.h"

bool RunBatch(const std::string&, bool, const std::string&) { return true; }
