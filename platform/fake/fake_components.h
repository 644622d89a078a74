// Control API of the fake's component calls: type-library registration and
// image binding.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fake {

struct ComponentMachine {
  // Registered type libraries by path, with how often each was registered.
  std::map<std::string, int> typeLibraries;
  // Paths given to bindImageEx, and the flags of each call.
  std::vector<std::string> boundImages;
  std::vector<std::uint32_t> bindFlags;
  // An HRESULT for the type-library calls of every path that contains the
  // key (any case); unscripted paths load when the file exists.
  std::map<std::string, std::int32_t> typeLibraryResults;
  bool typeLibrariesAvailable = true;
  bool bindAvailable = true;
  // What bindImageEx does to a file, as the real one rewrites it: its
  // last-write time moves to the fake clock's now.
  bool bindTouchesFile = true;
};
ComponentMachine& componentMachine();
void resetComponents();

}  // namespace fake
