#include "platform/gdi/halftone_order.h"

namespace gdi {

HalftoneCost EstimateHalftoneCost(const Taps& tx, const Taps& ty) {
  // Per channel plane; a pixel read (with its colour conversion) costs about
  // one multiply-add.
  const double columns = static_cast<double>(tx.first.size());
  const double rows = static_cast<double>(ty.first.size());
  const double spanX = static_cast<double>(tx.highest - tx.lowest);
  const double spanY = static_cast<double>(ty.highest - ty.lowest);
  const double tapsX = static_cast<double>(tx.weights.size());
  const double tapsY = static_cast<double>(ty.weights.size());
  const double runTapsX = static_cast<double>(TapsOfRuns(tx));
  HalftoneCost c;
  // Each source row used is read and filtered once (neighbouring destination
  // rows share it), then every destination row weighs its rows' sums.
  c.rowsFirst = spanY * (spanX + 3 * tapsX) + 3 * tapsY * columns;
  // Each destination row reads and weighs its source rows at source width,
  // then filters the one weighed row (each run of equal columns once) and
  // copies the runs' values out.
  c.columnsFirst = tapsY * 4 * spanX + rows * (3 * runTapsX + columns);
  return c;
}

HalftoneOrder CheaperHalftoneOrder(const Taps& tx, const Taps& ty) {
  const HalftoneCost c = EstimateHalftoneCost(tx, ty);
  return c.columnsFirst < c.rowsFirst ? HalftoneOrder::ColumnsFirst : HalftoneOrder::RowsFirst;
}

}  // namespace gdi
