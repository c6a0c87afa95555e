// Feeds arbitrary text to the readers of /etc/group and /etc/passwd, and checks that what
// they give back is a well-formed entry of the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "link/port_survey.h"

namespace {

// A field of an entry is never empty and never holds a field separator or a line end.
bool CleanField(std::string_view field, std::string_view separators = ":\n") {
  return !field.empty() && field.find_first_of(separators) == std::string_view::npos;
}

// Entries come in the order of their lines: each name is looked for from behind the one
// before (`after`), which keeps the check as cheap as the reading however many lines there
// are. A name found moves `after` past it.
bool FoundInOrder(std::string_view input, std::string_view name, std::size_t& after) {
  after = CleanField(name) ? input.find(name, after) : std::string_view::npos;
  if (after == std::string_view::npos) return false;
  after += name.size();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t after = 0;
  for (const port_survey::GroupEntry& group : port_survey::ParseGroupFile(input)) {
    if (!FoundInOrder(input, group.name, after)) std::abort();
    for (const std::string& member : group.members)
      if (!CleanField(member, ":\n,")) std::abort();
  }
  after = 0;
  for (const port_survey::PasswdEntry& user : port_survey::ParsePasswdFile(input))
    if (!FoundInOrder(input, user.name, after)) std::abort();
  return 0;
}
