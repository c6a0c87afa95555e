// Feeds arbitrary text to the reader of corvane-cli calibration's file. Every problem names
// a line of the text (or the file as a whole) and a known message; a file without problems
// gives values the writer writes back into a file that reads as the same; and whatever the
// writer makes of a radio's area reads back without a problem.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "link/calibration_file.h"
#include "settings/ascii.h"

namespace {

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "calibration file: %s\n", what);
  std::abort();
}

bool KnownProblem(std::string_view key) {
  for (std::string_view known : {"IDS_CALFILE_NOTPAIR", "IDS_CALFILE_TWICE", "IDS_CALFILE_BADMODEL",
                                 "IDS_CALFILE_UNKNOWN", "IDS_CALFILE_RANGE", "IDS_CALFILE_NOMODEL"})
    if (key == known) return true;
  return false;
}

// Reads text that has no problem and checks it gives model and, for every field, the byte
// of area (a field the file leaves out reads as not given).
void CheckReadsAs(const std::string& text, const ModelIdentifier& model, const calibration_file::Contents& expected) {
  const calibration_file::Parsed parsed = calibration_file::Parse(text);
  Check(parsed.problems.empty(), "a written file has a problem");
  Check(parsed.contents.model == model, "a written file gives another model");
  const std::span<const CalibrationField> fields = CalibrationFields();
  Check(parsed.contents.byField.size() == fields.size(), "a field count that is not the table's");
  for (std::size_t k = 0; k < fields.size(); ++k)
    Check(!expected.byField[k] || parsed.contents.byField[k] == expected.byField[k], "a written value reads back as another");
}

}  // namespace

// A written file is about 330 bytes. Longer inputs only repeat the kinds of line a file
// has, at a cost that grows with their length: they are rejected (and never kept), so that
// the fuzzer spends its time on inputs of a file's size.
constexpr std::size_t kLongestInput = 1024;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLongestInput) return -1;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const calibration_file::Parsed parsed = calibration_file::Parse(text);
  const std::span<const CalibrationField> fields = CalibrationFields();
  Check(parsed.contents.byField.size() == fields.size(), "a field count that is not the table's");
  std::vector<std::string_view> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  for (std::string_view rest = text;;) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    lines.push_back(rest.substr(0, end));
    if (end == rest.size()) break;
    rest.remove_prefix(end + 1);
  }
  for (const calibration_file::Problem& problem : parsed.problems) {
    Check(KnownProblem(problem.textKey), "a problem without a known message");
    Check(problem.line >= 0 && problem.line <= static_cast<int>(lines.size()), "a problem on a line the file does not have");
    // A line's problem quotes that line, trimmed; the file's as a whole quotes nothing.
    const std::string_view quoted = problem.line == 0 ? std::string_view() : ascii::Trim(lines[problem.line - 1]);
    Check(problem.subject == quoted, "a problem quotes other text than its line");
  }

  // Any radio's area, here the input's first bytes, writes a file that reads back whole.
  CalibrationArea area{};
  std::copy_n(data, std::min(size, area.size()), area.begin());
  ModelIdentifier model{};
  std::copy_n(data + std::min(size, area.size()), std::min(size - std::min(size, area.size()), model.size()), model.begin());
  calibration_file::Contents whole{model, {}};
  for (const CalibrationField& field : fields) whole.byField.emplace_back(area[field.offset - image::kCalibration]);
  CheckReadsAs(calibration_file::Format(model, area), model, whole);

  if (!parsed.problems.empty()) return 0;
  // A file without problems: its values, written over an erased area, read back as they were.
  CalibrationArea given;
  given.fill(0xFF);
  for (std::size_t k = 0; k < fields.size(); ++k)
    if (parsed.contents.byField[k]) given[fields[k].offset - image::kCalibration] = *parsed.contents.byField[k];
  CheckReadsAs(calibration_file::Format(parsed.contents.model, given), parsed.contents.model, parsed.contents);
  return 0;
}
