/*
 * Turns a document into a flat list of key and value lines, with one line per shown page control,
 * channel table cell, signalling set field and two-tone code cell. It adds a raw hex line for each
 * image byte that has bits no such control shows, and it compares two such lists. Keys are dotted
 * paths that start with a dialog template id, or with "raw." and an offset. Name maps a key back
 * to a readable caption from the language texts and falls back to the key itself. The shown-bits
 * table, built once from the image layout, decides which bits go to raw lines, so each image bit
 * is either covered by a control line or appears in a raw line.
 */
#include "radio/config_dump.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string_view>

#include "radio/calibration_items.h"
#include "radio/channel_table.h"
#include "radio/document.h"
#include "radio/scan_page.h"
#include "radio/signalling_page.h"
#include "radio/image_map.h"
#include "res/dialog_templates.h"
#include "settings/app_files.h"

namespace config_dump {
namespace {

// The value controls of one page, by ascending control id, keyed by `prefix`.
void AddControls(std::vector<Line>& lines, const std::string& prefix, page_state::Controls controls) {
  // Sorting the copy taken by value leaves the caller's list untouched and makes the line order
  // independent of the page's own control order.
  std::sort(controls.begin(), controls.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  for (const page_state::Control& control : controls) {
    // Controls that show no value produce no line; the third field of a line marks a disabled
    // control.
    if (!page_state::ShowsValue(control)) continue;
    lines.push_back({prefix + std::to_string(control.id), page_state::ShownText(control), !control.enabled});
  }
}

// Template id 101 gives "101.", the first part of every page key.
std::string PagePrefix(int templateId) { return std::to_string(templateId) + "."; }

constexpr std::string_view kRawPrefix = "raw.";
constexpr std::string_view kNameSeparator = " / ";
constexpr std::string_view kCodePrefix = "code";

// Splits at every dot: "300.4.5" gives {"300","4","5"}, "raw.0x3E4" gives {"raw","0x3E4"}, a key
// without a dot gives itself alone, and a trailing dot gives an empty last part.
std::vector<std::string> SplitKey(const std::string& key) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (std::size_t dot = key.find('.'); dot != std::string::npos; dot = key.find('.', begin)) {
    parts.push_back(key.substr(begin, dot - begin));
    begin = dot + 1;
  }
  parts.push_back(key.substr(begin));
  return parts;
}

// A decimal number of 1 to 4 digits without sign; nullopt for anything else.
std::optional<int> ParseNumber(std::string_view text) {
  // The four-digit limit keeps value at most 9999, so it cannot overflow; "12a", "" and "-1" all
  // give nullopt.
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string ControlText(const LanguageTexts& texts, const ControlTemplate& control) {
  // The language file's text for the control id wins over the template's own text; either way the
  // mnemonic marker is removed.
  return WithoutMnemonic(texts.ResourceText(control.id).value_or(std::string(control.text)));
}

bool IsLabel(const ControlTemplate& control) {
  return control.kind == ControlKind::Static || control.kind == ControlKind::GroupBox;
}

// Whether a control at `inner` sits in the box `outer`: by its top left corner, since a
// drop-down list's rectangle includes its open list.
bool Contains(const DialogRect& outer, const DialogRect& inner) {
  // Half-open: a control starting exactly at outer.x + outer.width lies outside.
  return inner.x >= outer.x && inner.y >= outer.y && inner.x < outer.x + outer.width && inner.y < outer.y + outer.height;
}

// The template control that names control `index`: itself for a check box, else the
// nearest label before it; nullptr when there is none.
const ControlTemplate* CaptionControl(std::span<const ControlTemplate> controls, std::size_t index) {
  if (controls[index].kind == ControlKind::CheckBox) return &controls[index];
  // before-- > 0 visits index-1 down to 0, so the nearest preceding label is found first; at index
  // 0 nothing is visited.
  for (std::size_t before = index; before-- > 0;)
    if (IsLabel(controls[before])) return &controls[before];
  return nullptr;
}

// The caption of control `id` of page `page` (see Name); empty when it has none.
std::string ControlCaption(const LanguageTexts& texts, int page, int id) {
  // A missing template, control id or caption gives an empty string, which Name treats as no name.
  const DialogTemplate* dialog = FindDialogTemplate(page);
  if (dialog == nullptr) return {};
  const std::span<const ControlTemplate> controls = dialog->controls;
  const auto found = std::find_if(controls.begin(), controls.end(), [&](const auto& c) { return c.id == id; });
  if (found == controls.end()) return {};
  const std::size_t index = static_cast<std::size_t>(found - controls.begin());
  const ControlTemplate* caption = CaptionControl(controls, index);
  if (caption == nullptr) return {};

  // Decided on the template's texts, so that a name's form does not depend on the language.
  bool shared = false;
  // The caption is ambiguous when another non-label control has a different caption control with
  // the same text, e.g. two "Delay" labels on one page.
  for (std::size_t other = 0; other < controls.size() && !shared; ++other) {
    if (other == index || IsLabel(controls[other])) continue;
    const ControlTemplate* otherCaption = CaptionControl(controls, other);
    shared = otherCaption != nullptr && otherCaption != caption &&
             WithoutMnemonic(otherCaption->text) == WithoutMnemonic(caption->text);
  }
  std::string name = ControlText(texts, *caption);
  if (!shared) return name;
  // The nearest group box before the control, other than the caption itself, whose rectangle holds
  // the control's corner is prefixed as "Group / Caption"; without one the bare caption stays.
  for (std::size_t before = index; before-- > 0;) {
    const ControlTemplate& group = controls[before];
    if (group.kind == ControlKind::GroupBox && &group != caption && Contains(group.rect, found->rect))
      return ControlText(texts, group) + std::string(kNameSeparator) + name;
  }
  return name;
}

std::string Joined(const std::string& first, const std::string& second) {
  // An empty side gives an empty result, so Name falls back to the key instead of showing half a
  // name.
  if (first.empty() || second.empty()) return {};
  return first + std::string(kNameSeparator) + second;
}

// The image's fields that dumped controls show, with the bits of each byte they use.
struct ShownField {
  std::size_t offset;
  std::size_t size;
  std::uint8_t bits;
};

// Each field ORs its mask into every byte it spans, so fields sharing a byte combine their bits;
// bytes no field names stay 0 and are dumped whole as raw.
std::array<std::uint8_t, image::kSize> BuildShownBits() {
  namespace ch = image::channel;
  namespace ss = image::signal_set;
  constexpr std::uint8_t kAll = 0xFF;
  std::vector<ShownField> fields = {
      {image::kSignalCodeTable, image::kSignalCodeSize * ch::kSignalCodeCount, kAll},
      {image::kMessage, image::kMessageSize, kAll},
      {image::kBandData, image::kBandEdgesSize, kAll},
      {image::kModelId, image::kModelIdSize, kAll},
      {image::kPttIdBegin, image::kDtmfCodeSize, kAll},
      {image::kPttIdEnd, image::kDtmfCodeSize, kAll},
      {image::kEmergencyId, image::kDtmfCodeSize, kAll},
      {image::kPowerPermit, 1, image::kHighPowerPermitted},
      {image::kOptions, 1,
       image::options::kSpeechLanguage | image::options::kBatterySave | image::options::kTailReversal1 |
           image::options::kTailReversal2 | image::options::kAnnounceChannel | image::options::kDtmfSideTone |
           image::options::kRogerToneOff},
      {image::kKeyAndVox, 1,
       image::key_and_vox::kProgrammableKeyMode | image::key_and_vox::kVoxCheckEarphone |
           image::key_and_vox::kWiredCloneOff | image::key_and_vox::kVoxTone | image::key_and_vox::kVoxCancel},
      {image::kAlarm, 1,
       image::alarm::kLocalAlarm | image::alarm::kSendEni | image::alarm::kSendBackgroundNoise |
           image::alarm::kSendAlarmTone | image::alarm::kSignalRelation},
      {image::kScanAndPttId, 1,
       image::scan_and_ptt_id::kPttIdMode | image::scan_and_ptt_id::kScanType |
           image::scan_and_ptt_id::kBatteryLowNotice | image::scan_and_ptt_id::kTwoToneSideTone},
  };
  // Single bytes whose every bit is shown.
  for (std::size_t offset : {image::kDtmfSpeed, image::kDtmfFirstDigitTime, image::kDtmfFirstDigitDelay,
                             image::kDtmfStarHashTime, image::kDtmfDKeySetting, image::kFirstToneDuration,
                             image::kSecondToneDuration, image::kLongToneDuration, image::kToneGap,
                             image::kNormalKeyFunction, image::kShortKeyFunction, image::kLongKeyFunction,
                             image::kSquelchLevel, image::kLongPressDuration, image::kTimeOutTimer, image::kVoxGain,
                             image::kPriorityChannel, image::kRevertChannelMode, image::kEmergencyChannel,
                             image::kDropoutDelay, image::kTransmitDwell, image::kVoxDelay})
    fields.push_back({offset, 1, kAll});
  // Each channel record adds 2 * kFrequencySize bytes from the receive frequency, 2 * kToneSize
  // bytes from the receive tone, the masked switch and busy lockout bits, and the signal set and
  // code bytes.
  for (int channel = 1; channel <= image::kChannelCount; ++channel) {
    const std::size_t record = image::ChannelOffset(channel);
    fields.push_back({record + ch::kReceiveFrequency, 2 * ch::kFrequencySize, kAll});
    fields.push_back({record + ch::kReceiveTone, 2 * ch::kToneSize, kAll});
    fields.push_back({record + ch::kSwitches, 1, ch::kErasedSwitches});
    fields.push_back({record + ch::kBusyLockout, 1, ch::kBusyLockoutMask});
    fields.push_back({record + ch::kSignalSet, 1, kAll});
    fields.push_back({record + ch::kSignalCode, 1, kAll});
  }
  for (int set = 1; set <= image::channel::kSignalSetCount; ++set) {
    const std::size_t record = image::SignalSetOffset(set);
    // Tones A through C as one span, ending after the two bytes at kToneC.
    fields.push_back({record + ss::kToneA, ss::kToneC + 2 - ss::kToneA, kAll});
    for (int decoder = 0; decoder < 2; ++decoder) {
      fields.push_back({record + ss::kDecodeFormat[decoder], 1, ss::kCallFormatMask | ss::kCallResponseMask});
      // Only the bits of kAlarmToneCount - 1 count as shown here; the rest of that byte goes to
      // its raw line.
      fields.push_back({record + ss::kDecodeAlarmTone[decoder], 1, static_cast<std::uint8_t>(signalling_page::kAlarmToneCount - 1)});
    }
    fields.push_back({record + ss::kAutoResetTime, 1, kAll});
  }
  std::array<std::uint8_t, image::kSize> shown{};
  for (const ShownField& field : fields)
    for (std::size_t offset = field.offset; offset < field.offset + field.size; ++offset) shown[offset] |= field.bits;
  return shown;
}

std::string Hex(unsigned value, int digits) {
  char text[16];
  // Upper-case hex padded with zeros to `digits`: Hex(0x3E4, 3) is "3E4", Hex(5, 2) is "05".
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Offset 0x3E4 gives "raw.0x3E4", the same string the calibration lookup compares against.
std::string RawKey(std::size_t offset) { return std::string(kRawPrefix) + "0x" + Hex(static_cast<unsigned>(offset), 3); }

// The item of the calibration table stored in the raw byte that a raw key names
// ("raw.0x3E4" holds Voltage); null for any other key.
const CalibrationField* CalibrationFieldOfKey(const std::string& key) {
  // A linear scan that builds each field's raw key and compares the strings.
  for (const CalibrationField& field : CalibrationFields())
    if (key == RawKey(field.offset)) return &field;
  return nullptr;
}

}  // namespace

// Channel 12, column 3 gives "<channel page id>.12.3", the shape Name reads back.
std::string CellKey(int channel, int column) {
  return PagePrefix(dialog_id::kChannelPage) + std::to_string(channel) + "." + std::to_string(column);
}

std::string SetFieldKey(int set, int control) {
  return PagePrefix(dialog_id::kSignallingPage) + std::to_string(set) + "." + std::to_string(control);
}

// Code 7, column 2 gives "<signalling page id>.code7.2"; the "code" part keeps these apart from
// set keys, whose middle part is a bare number.
std::string CodeToneKey(int code, int column) {
  return PagePrefix(dialog_id::kSignallingPage) + std::string(kCodePrefix) + std::to_string(code) + "." +
         std::to_string(column);
}

std::string CalibrationItemName(const CalibrationField& field, const LanguageTexts& texts) {
  const std::string caption = ControlCaption(texts, dialog_id::kCalibration, field.editId);
  // Falls back to the field's own caption when the calibration template gives none.
  return caption.empty() ? std::string(field.caption) : caption;
}

std::string RefusedEntryMessage(const LanguageTexts& texts, std::string_view refusedKey, const std::string& key,
                                std::string_view text, const std::string& rule) {
  // Three lines: the refusal text, the entry's readable name with the text entered, then the rule.
  return texts.GetText(refusedKey) + "\n" + NameOf(key, texts) + ": " + std::string(text) + "\n" + rule;
}

std::vector<Line> Lines(CTavroPgmDoc& doc, const AppFiles& files, const function_page::SpeechLanguages& languages) {
  std::vector<Line> lines;
  // The model selector is dumped alone under the channel page's prefix.
  AddControls(lines, PagePrefix(dialog_id::kChannelPage), {channel_table::ModelSelector(doc, files)});
  AddControls(lines, PagePrefix(dialog_id::kFunctionPage), function_page::State(doc, files, languages));
  AddControls(lines, PagePrefix(dialog_id::kSignallingPage), signalling_page::CommonState(doc, files));
  AddControls(lines, PagePrefix(dialog_id::kScanVoxDtmfPage), scan_page::State(doc, files));

  for (int channel = 1; channel <= image::kChannelCount; ++channel) {
    const channel_table::Row row = channel_table::RowTexts(doc, channel);
    // Column 0 gets no line; its header serves as the row label in Name. Disabled here means the
    // cell is not editable for that channel.
    for (int column = 1; column < channel_table::kColumnCount; ++column) {
      lines.push_back({CellKey(channel, column), row[static_cast<std::size_t>(column)],
                       !channel_table::IsCellEditable(doc, channel, column)});
    }
  }
  // The set number goes into the prefix, so keys read "<page>.<set>.<control>" and stay distinct
  // across sets.
  for (int set = 1; set <= signalling_page::kSetCount; ++set) {
    AddControls(lines, PagePrefix(dialog_id::kSignallingPage) + std::to_string(set) + ".",
                signalling_page::SetState(doc, files, set));
  }
  for (int code = 1; code <= signalling_page::kCodeCount; ++code) {
    for (int column = 1; column <= 2; ++column) {
      // Column 2 passes true, column 1 false; these lines are never marked disabled.
      lines.push_back({CodeToneKey(code, column), doc.TwoToneText(code, column == 2), false});
    }
  }
  return lines;
}

std::string Format(const Line& line, std::optional<std::string_view> name) {
  std::string text = line.key + "\t";
  if (name) text += std::string(*name) + "\t";
  // Tab-separated: key, the name when given, the shown text, and "disabled" only for disabled
  // lines.
  return text + line.shown + (line.disabled ? "\tdisabled" : "");
}

std::string Name(const Line& line, const LanguageTexts& texts) {
  // Calibration raw keys are checked first; otherwise "raw" fails the number parse and the line
  // would be named by its key alone.
  if (const CalibrationField* field = CalibrationFieldOfKey(line.key)) return CalibrationItemName(*field, texts);
  const std::vector<std::string> parts = SplitKey(line.key);
  std::string name;
  const std::optional<int> page = ParseNumber(parts.front());
  // Two parts is a page control, "<page>.<control id>".
  if (page && parts.size() == 2) {
    if (const std::optional<int> id = ParseNumber(parts[1])) name = ControlCaption(texts, *page, *id);
  } else if (page && parts.size() == 3) {
    const std::optional<int> column = ParseNumber(parts[2]);
    const std::optional<int> row = ParseNumber(parts[1]);
    // A channel cell needs a row within the channel count and a column from 1 below kColumnCount,
    // and is named "<column 0 header> <row> / <column header>".
    if (*page == dialog_id::kChannelPage && row && column && *row >= 1 && *row <= image::kChannelCount &&
        *column >= 1 && *column < channel_table::kColumnCount) {
      name = Joined(texts.FaceText("IDS_COL0") + " " + std::to_string(*row),
                    texts.FaceText("IDS_COL" + std::to_string(*column)));
    } else if (*page == dialog_id::kSignallingPage && row && column && *row >= 1 &&
               *row <= signalling_page::kSetCount) {
      // row - 1 picks the set's tab text, joined with the control's caption.
      name = Joined(signalling_page::SetTabTexts(texts)[static_cast<std::size_t>(*row - 1)],
                    ControlCaption(texts, *page, *column));
    } else if (*page == dialog_id::kSignallingPage && column && *column >= 1 && *column <= 2 &&
               parts[1].starts_with(kCodePrefix)) {
      // "code7" gives 7 after the prefix; "code" alone or "codex" gives nullopt and so no name.
      const std::optional<int> code = ParseNumber(std::string_view(parts[1]).substr(kCodePrefix.size()));
      if (code && *code >= 1 && *code <= signalling_page::kCodeCount) {
        const std::array<std::string, 3> headers = signalling_page::CodeHeaderTexts(texts);
        // headers[0] labels the code row; headers[1] and headers[2] name the two columns.
        name = Joined(headers[0] + " " + std::to_string(*code), headers[static_cast<std::size_t>(*column)]);
      }
    }
  }
  // A key that matches no form, or whose name came out empty, names itself.
  return name.empty() ? line.key : name;
}

std::string NameOf(const std::string& key, const LanguageTexts& texts) { return Name(Line{key, {}, false}, texts); }

std::uint8_t ShownBits(std::size_t offset) {
  // Built once on the first call; an offset past the image shows no bits.
  static const std::array<std::uint8_t, image::kSize> shown = BuildShownBits();
  return offset < shown.size() ? shown[offset] : 0;
}

std::vector<Line> RawLines(const CTavroPgmDoc& doc) {
  std::vector<Line> lines;
  for (std::size_t offset = 0; offset < image::kSize; ++offset) {
    // The complement keeps only bits no control shows; a fully shown byte gives no line, and the
    // dumped value is masked so shown bits read 0.
    const std::uint8_t raw = static_cast<std::uint8_t>(~ShownBits(offset));
    if (raw == 0) continue;
    lines.push_back({RawKey(offset), Hex(doc.At(offset) & raw, 2), false});
  }
  return lines;
}

std::vector<Line> ComparedLines(const CTavroPgmDoc& doc, const function_page::SpeechLanguages& languages) {
  // Both kinds of line are read from a fresh document that holds doc's image bytes and radio
  // version, with its model identified from them.
  CTavroPgmDoc copy(doc.Files());
  std::ranges::copy(doc.Block(), copy.Block().begin());
  copy.SetRadioVersion(doc.RadioVersion());
  copy.IdentifyModel();
  std::vector<Line> lines = Lines(copy, doc.Files(), languages);
  const std::vector<Line> raw = RawLines(copy);
  lines.insert(lines.end(), raw.begin(), raw.end());
  return lines;
}

std::vector<Difference> Compare(const std::vector<Line>& first, const std::vector<Line>& second) {
  std::map<std::string, const Line*> seconds;
  // emplace keeps the first line of a repeated key. Matched keys are erased below, so those left
  // afterwards are only in the second list.
  for (const Line& line : second) seconds.emplace(line.key, &line);
  std::vector<Difference> differences;
  for (const Line& line : first) {
    const auto found = seconds.find(line.key);
    const bool present = found != seconds.end();
    const std::string other = present ? found->second->shown : std::string();
    if (present) seconds.erase(found);
    // A key missing from the second list is reported with an empty second value.
    if (!present || other != line.shown) differences.push_back({line.key, line.shown, other});
  }
  // Second-only keys follow in the second list's order, with an empty first value.
  for (const Line& line : second)
    if (seconds.contains(line.key)) differences.push_back({line.key, std::string(), line.shown});
  return differences;
}

std::string FormatDifference(const Difference& difference, const LanguageTexts& texts) {
  // Key, name, then both values; a side that lacked the key shows as empty.
  return difference.key + "\t" + Name(Line{difference.key, {}, false}, texts) + "\t" + difference.first + "\t" +
         difference.second;
}

}  // namespace config_dump
