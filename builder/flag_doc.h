// The vendor's reference of the flag names (docs/flags.md), written from
// the flag tables of archive/flags.h, so the names and meanings a vendor
// reads are the ones the builder accepts and `inspect` prints.
#pragma once

#include <string>

namespace builder {

// The whole of docs/flags.md.
std::string flagReferenceMarkdown();

}  // namespace builder
