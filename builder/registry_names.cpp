/*
 * Says, as the rest of a message, why a key name has an empty part; valuePathProblem cuts off the
 * value name and checks the remaining key with emptyKeyPartProblem.
 */
#include "builder/registry_names.h"

namespace builder {

std::string emptyKeyPartProblem(const std::string& key) {
  if (key.empty()) return std::string();
  if (key == "\\") return "is a lone backslash, which names no key";
  if (key.front() == '\\') return "begins with a backslash, which names no key";
  if (key.back() == '\\') return "ends with a backslash, which names no key";
  if (key.find("\\\\") != std::string::npos) return "has two backslashes in a row, with no key name between them";
  return std::string();
}

std::string valuePathProblem(const std::string& belowRoot) {
  const std::size_t cut = belowRoot.rfind('\\');
  // A cut at 0 would leave an empty key, which emptyKeyPartProblem lets through, so it is refused
  // here.
  if (cut == std::string::npos || cut == 0) return "names no key below the root key";
  const std::string problem = emptyKeyPartProblem(belowRoot.substr(0, cut));
  return problem.empty() ? problem : "has a key path that " + problem;
}

}  // namespace builder
