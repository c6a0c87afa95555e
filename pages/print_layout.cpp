/*
 * Computes the printout's layout without touching a printer: a rounding multiply-divide, the split
 * of used rows over at most two pages, a logical page with the device's aspect ratio, and the
 * header time stamp.
 */
#include "pages/print_layout.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace print_layout {

// Divides the magnitudes unsigned and puts the sign back afterwards, so halves round away from
// zero: 7×1/2 gives 4 and -7×1/2 gives -4.
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  const std::uint64_t magnitude = product < 0 ? static_cast<std::uint64_t>(-product) : static_cast<std::uint64_t>(product);
  const std::uint64_t divisor = denominator < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(denominator))
                                                : static_cast<std::uint64_t>(denominator);
  const std::uint64_t rounded = (magnitude + divisor / 2) / divisor;
  if (rounded > static_cast<std::uint64_t>(INT_MAX)) return -1;
  return negative ? -static_cast<int>(rounded) : static_cast<int>(rounded);
}

int PageCount(std::size_t usedRows) { return usedRows <= static_cast<std::size_t>(kRowsPerPage) ? 1 : 2; }

std::vector<int> RowsOnPage(const std::vector<int>& usedRows, int page) {
  // The split is clamped to the list's size, so with 30 rows or fewer page 2 is empty; page 2
  // takes every row past the 30th.
  const auto split = usedRows.begin() + std::min<std::ptrdiff_t>(kRowsPerPage, static_cast<std::ptrdiff_t>(usedRows.size()));
  if (page == 1) return {usedRows.begin(), split};
  if (page == 2) return {split, usedRows.end()};
  return {};
}

PageMetrics Metrics(int gridWidth, int characterWidth, int characterHeight, int deviceWidth, int deviceHeight) {
  PageMetrics metrics;
  metrics.characterWidth = characterWidth;
  metrics.characterHeight = characterHeight;
  metrics.deviceWidth = deviceWidth;
  metrics.deviceHeight = deviceHeight;
  metrics.logicalWidth = gridWidth + 2 * kMarginCharacters * characterWidth;
  // Height in the same scale as the width: 748 logical units on a 4800×6400 device give 997
  // (997.33 rounded); a zero device width gives -1.
  metrics.logicalHeight = MulDiv(metrics.logicalWidth, deviceHeight, deviceWidth);
  return metrics;
}

QString TimeStamp(const QDateTime& time, const QLocale& locale) {
  return locale.toString(time, QStringLiteral("yyyy-MM-dd dddd HH:mm "));
}

}  // namespace print_layout
