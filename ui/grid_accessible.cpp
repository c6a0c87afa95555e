/*
 * Presents CGridCtrl to assistive technology through a factory that Qt consults for each grid. The
 * factory returns a CGridAccessible, which creates CGridCellAccessible objects on demand and
 * registers them with Qt so that their ids stay stable. Cells go by two numberings. The grid's own
 * numbering, headings included, is used for children and events. The data-cell numbering, shifted
 * by the fixed rows and columns, is used for the table interfaces. Names are built from heading
 * texts by GridColumnName and GridRowName. The grid calls the Notify functions when its focus cell
 * moves or a cell's text changes.
 */
#include "ui/grid_accessible.h"

#include <QWidget>
#include <QWindow>

#include "ui/grid_ctrl.h"

namespace {

// A heading as a screen reader says it: on one line, without the breaks that fit it
// into its cell.
QString Spoken(const QString& text) { return text.simplified(); }

// Returning nullptr leaves any other object to Qt's remaining factories.
QAccessibleInterface* GridInterfaceFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("CGridCtrl") && object != nullptr && object->isWidgetType())
    return new CGridAccessible(static_cast<CGridCtrl*>(object));
  return nullptr;
}

}  // namespace

// A column is named by its cell in row 0, the first heading row. A grid without heading rows
// leaves columns unnamed.
QString GridColumnName(const CGridCtrl& grid, int column) {
  return grid.GetFixedRowCount() > 0 ? Spoken(grid.GetItemText(0, column)) : QString();
}

// The corner heading (0, 0) is joined to the row's own heading in column 0: corner "CH" and
// heading "4" give "CH 4". Heading rows get no prefix, so the corner names itself alone. An empty
// corner leaves just the heading.
QString GridRowName(const CGridCtrl& grid, int row) {
  if (grid.GetFixedColumnCount() == 0) return QString();
  const QString heading = Spoken(grid.GetItemText(row, 0));
  const QString above = row >= grid.GetFixedRowCount() ? GridColumnName(grid, 0) : QString();
  return above.isEmpty() ? heading : above + QLatin1Char(' ') + heading;
}

// Empty names are dropped, so a grid without heading rows yields only the row name and no stray
// comma.
QString GridCellPlace(const CGridCtrl& grid, int row, int column) {
  QStringList parts;
  for (const QString& part : {GridRowName(grid, row), GridColumnName(grid, column)}) {
    if (!part.isEmpty()) parts.append(part);
  }
  return parts.join(QStringLiteral(", "));
}

void InstallGridAccessibility() {
  // Qt keeps a factory installed twice only once.
  QAccessible::installFactory(GridInterfaceFactory);
}

namespace {

// Events name a cell as the grid's child: its index in the table interface.
int ChildIndex(const CGridCtrl& grid, int row, int column) { return row * grid.GetColumnCount() + column; }

}  // namespace

// Nothing is sent while no assistive technology listens (Qt's advice: events cost).
void NotifyGridFocusCell(CGridCtrl& grid) {
  // Nothing is sent while the grid lacks the focus, so a focus cell set from elsewhere is not
  // announced. focusInEvent in the grid queues this call once the grid gains the focus.
  if (!QAccessible::isActive() || !grid.hasFocus()) return;
  // GetCell is nullptr for the -1, -1 of "no focus cell" and for anything outside the table.
  if (grid.GetCell(grid.FocusRow(), grid.FocusColumn()) == nullptr) return;
  QAccessibleEvent focus(&grid, QAccessible::Focus);
  // The index is in the grid's numbering, as CGridAccessible::child decodes it. Row 2, column 3 of
  // a 5-column grid is child 13.
  focus.setChild(ChildIndex(grid, grid.FocusRow(), grid.FocusColumn()));
  QAccessible::updateAccessibility(&focus);
}

void NotifyGridCellChanged(CGridCtrl& grid, int row, int column) {
  if (!QAccessible::isActive() || grid.GetCell(row, column) == nullptr) return;
  const int index = ChildIndex(grid, row, column);
  // Only data cells have a Value text (text() gives headings none), so only they get a value
  // change. Every cell gets the name change below.
  if (row >= grid.GetFixedRowCount() && column >= grid.GetFixedColumnCount()) {
    QAccessibleValueChangeEvent value(&grid, grid.GetItemText(row, column));
    value.setChild(index);
    QAccessible::updateAccessibility(&value);
  }
  // A cell's name is its text; the AT-SPI bridge passes value changes on only for
  // controls with a numeric value, and a name change is what a screen reader announces.
  QAccessibleEvent name(&grid, QAccessible::NameChanged);
  name.setChild(index);
  QAccessible::updateAccessibility(&name);
}

// ---------------------------------------------------------------- the table

CGridAccessible::CGridAccessible(CGridCtrl* grid) : QAccessibleWidget(grid, QAccessible::Table) {}

// Each registered cell is removed from Qt's cache and deleted through its id.
CGridAccessible::~CGridAccessible() {
  for (const auto& [cell, id] : cells_) QAccessible::deleteAccessibleInterface(id);
}

// The static cast holds because the factory creates this interface only for CGridCtrl widgets.
CGridCtrl* CGridAccessible::Grid() const { return static_cast<CGridCtrl*>(widget()); }

void* CGridAccessible::interface_cast(QAccessible::InterfaceType type) {
  // Only the table interface is added; every other kind is left to QAccessibleWidget.
  if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

// Cells are keyed by their grid position. Registering hands the interface to Qt's cache, and the
// map keeps only the id. If Qt no longer knows a stored id, a new cell is made and its id replaces
// the old one.
QAccessibleInterface* CGridAccessible::CellInterface(int row, int column) const {
  const CGridCtrl* grid = Grid();
  if (row < 0 || column < 0 || row >= grid->GetRowCount() || column >= grid->GetColumnCount()) return nullptr;
  const auto key = std::make_pair(row, column);
  if (const auto found = cells_.find(key); found != cells_.end()) {
    if (QAccessibleInterface* cell = QAccessible::accessibleInterface(found->second)) return cell;
  }
  auto* cell = new CGridCellAccessible(Grid(), row, column);
  cells_[key] = QAccessible::registerAccessibleInterface(cell);
  return cell;
}

QAccessibleInterface* CGridAccessible::child(int index) const {
  const int columns = Grid()->GetColumnCount();
  // The childCount check comes before any division. A grid without columns has childCount 0, so it
  // returns here and never divides by zero. With 5 columns, index 13 is row 2, column 3.
  if (index < 0 || index >= childCount()) return nullptr;
  return CellInterface(index / columns, index % columns);
}

int CGridAccessible::childCount() const { return Grid()->GetRowCount() * Grid()->GetColumnCount(); }

int CGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const auto* cell = dynamic_cast<const CGridCellAccessible*>(child);
  // A cell of another grid, of a destroyed grid, or one beyond the grid's current size gives -1.
  if (cell == nullptr || cell->Grid() != Grid() || !cell->isValid()) return -1;
  return cell->Row() * Grid()->GetColumnCount() + cell->Column();
}

QAccessibleInterface* CGridAccessible::childAt(int x, int y) const {
  const CGridCtrl* grid = Grid();
  // x and y are global screen coordinates. CellRect is empty for cells out of view, so only shown
  // cells can be hit. The scan visits every cell of the table.
  const QPoint point = grid->viewport()->mapFromGlobal(QPoint(x, y));
  for (int row = 0; row < grid->GetRowCount(); ++row) {
    for (int column = 0; column < grid->GetColumnCount(); ++column) {
      if (grid->CellRect(row, column).contains(point)) return CellInterface(row, column);
    }
  }
  return nullptr;
}

QAccessibleInterface* CGridAccessible::focusChild() const {
  const CGridCtrl* grid = Grid();
  // A grid without a focus cell has FocusRow -1 and falls back to QAccessibleWidget.
  if (grid->hasFocus() && grid->FocusRow() >= 0) return CellInterface(grid->FocusRow(), grid->FocusColumn());
  return QAccessibleWidget::focusChild();
}

QAccessibleInterface* CGridAccessible::caption() const { return nullptr; }
QAccessibleInterface* CGridAccessible::summary() const { return nullptr; }

QAccessibleInterface* CGridAccessible::cellAt(int row, int column) const {
  if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
  // Maps the data-cell numbering onto the grid's. With one heading row and one heading column,
  // cellAt(0, 0) is grid cell (1, 1).
  return CellInterface(row + Grid()->GetFixedRowCount(), column + Grid()->GetFixedColumnCount());
}

// The grid keeps one rectangular selection, so the count is the size of SelectedRange.
int CGridAccessible::selectedCellCount() const { return Grid()->SelectedRange().CellCount(); }

QList<QAccessibleInterface*> CGridAccessible::selectedCells() const {
  QList<QAccessibleInterface*> cells;
  const GridRange range = Grid()->SelectedRange();
  // The IsEmpty test keeps a range without a focus cell from producing any cells. Cells are
  // returned in the grid's numbering.
  for (int row = range.top; !range.IsEmpty() && row <= range.bottom; ++row) {
    for (int column = range.left; column <= range.right; ++column) cells.append(CellInterface(row, column));
  }
  return cells;
}

QString CGridAccessible::columnDescription(int column) const {
  // Table column 0 is the first column right of the headings, so the heading columns are added
  // back before naming.
  return GridColumnName(*Grid(), column + Grid()->GetFixedColumnCount());
}

// As with columns, table row 0 is the first row below the headings.
QString CGridAccessible::rowDescription(int row) const { return GridRowName(*Grid(), row + Grid()->GetFixedRowCount()); }

int CGridAccessible::columnCount() const { return Grid()->GetColumnCount() - Grid()->GetFixedColumnCount(); }
int CGridAccessible::rowCount() const { return Grid()->GetRowCount() - Grid()->GetFixedRowCount(); }

// A column or row counts as selected when the selection covers all of it.
QList<int> CGridAccessible::selectedColumns() const {
  QList<int> columns;
  for (int column = 0; column < columnCount(); ++column) {
    if (isColumnSelected(column)) columns.append(column);
  }
  return columns;
}

QList<int> CGridAccessible::selectedRows() const {
  QList<int> rows;
  for (int row = 0; row < rowCount(); ++row) {
    if (isRowSelected(row)) rows.append(row);
  }
  return rows;
}

// Both counts build the full list, so each call checks every column or row.
int CGridAccessible::selectedColumnCount() const { return static_cast<int>(selectedColumns().size()); }
int CGridAccessible::selectedRowCount() const { return static_cast<int>(selectedRows().size()); }

bool CGridAccessible::isColumnSelected(int column) const {
  const GridRange range = Grid()->SelectedRange();
  const int gridColumn = column + Grid()->GetFixedColumnCount();
  // The range must run from the first row below the headings to the last row. With one heading row
  // and ten rows, a range over rows 1 to 9 selects every column it spans, while one starting at
  // row 2 selects none.
  return !range.IsEmpty() && range.top == Grid()->GetFixedRowCount() && range.bottom == Grid()->GetRowCount() - 1 &&
         gridColumn >= range.left && gridColumn <= range.right;
}

bool CGridAccessible::isRowSelected(int row) const {
  const GridRange range = Grid()->SelectedRange();
  const int gridRow = row + Grid()->GetFixedRowCount();
  // The same test across: the range must run from the first data column to the last column.
  return !range.IsEmpty() && range.left == Grid()->GetFixedColumnCount() &&
         range.right == Grid()->GetColumnCount() - 1 && gridRow >= range.top && gridRow <= range.bottom;
}

bool CGridAccessible::selectRow(int) { return false; }
bool CGridAccessible::selectColumn(int) { return false; }
bool CGridAccessible::unselectRow(int) { return false; }
bool CGridAccessible::unselectColumn(int) { return false; }
void CGridAccessible::modelChange(QAccessibleTableModelChangeEvent*) {}

// ---------------------------------------------------------------- a cell

CGridCellAccessible::CGridCellAccessible(CGridCtrl* grid, int row, int column)
    : grid_(grid), row_(row), column_(column) {}

// A cell interface stays in the cache after the grid shrinks or is destroyed (the QPointer then
// reads null). It then reports invalid, and the methods below answer with empty values.
bool CGridCellAccessible::isValid() const { return grid_ != nullptr && grid_->GetCell(row_, column_) != nullptr; }

// A cell is no QObject; Qt knows it only by the id CellInterface registered.
QObject* CGridCellAccessible::object() const { return nullptr; }

QWindow* CGridCellAccessible::window() const {
  // windowHandle may still be nullptr for a window not yet shown.
  return grid_ != nullptr ? grid_->window()->windowHandle() : nullptr;
}

// Qt's cache returns the same CGridAccessible the factory made for this grid.
QAccessibleInterface* CGridCellAccessible::parent() const { return QAccessible::queryAccessibleInterface(grid_); }
QAccessibleInterface* CGridCellAccessible::child(int) const { return nullptr; }
int CGridCellAccessible::childCount() const { return 0; }
int CGridCellAccessible::indexOfChild(const QAccessibleInterface*) const { return -1; }
QAccessibleInterface* CGridCellAccessible::childAt(int, int) const { return nullptr; }

bool CGridCellAccessible::IsDataCell() const {
  return isValid() && row_ >= grid_->GetFixedRowCount() && column_ >= grid_->GetFixedColumnCount();
}

CGridAccessible* CGridCellAccessible::Table() const {
  // The cast gives nullptr if the grid is gone or Qt hands back another interface; the header
  // lists below then stay empty.
  return dynamic_cast<CGridAccessible*>(QAccessible::queryAccessibleInterface(grid_));
}

QString CGridCellAccessible::text(QAccessible::Text type) const {
  if (!isValid()) return QString();
  switch (type) {
    case QAccessible::Name:
      // A row header is read with the corner heading before it, as in "CH 4". Data cells give
      // their raw text as name and value, while other headings lose their line breaks. Any other
      // kind of text is empty.
      if (role() == QAccessible::RowHeader) return GridRowName(*grid_, row_);
      return IsDataCell() ? grid_->GetItemText(row_, column_) : Spoken(grid_->GetItemText(row_, column_));
    case QAccessible::Value:
      return IsDataCell() ? grid_->GetItemText(row_, column_) : QString();
    default:
      return QString();
  }
}

// A cell changes through its editor and the page, never by assistive technology.
void CGridCellAccessible::setText(QAccessible::Text, const QString&) {}

QRect CGridCellAccessible::rect() const {
  if (!isValid()) return QRect();
  const QRect rect = grid_->CellRect(row_, column_);
  // A cell scrolled out of view or outside the viewport gets an empty rectangle, as CellRect gives
  // it; other cells are returned in global coordinates.
  if (rect.isEmpty()) return QRect();
  return QRect(grid_->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

QAccessible::Role CGridCellAccessible::role() const {
  // Invalid and data cells are Cell. Heading rows give column headers, and heading columns below
  // them give row headers.
  if (!isValid() || IsDataCell()) return QAccessible::Cell;
  // The corner heading heads the column of row headings.
  return row_ < grid_->GetFixedRowCount() ? QAccessible::ColumnHeader : QAccessible::RowHeader;
}

QAccessible::State CGridCellAccessible::state() const {
  QAccessible::State state;
  if (!isValid()) {
    state.invalid = true;
    return state;
  }
  // CellRect is empty for a cell scrolled out of view, which therefore counts as invisible and
  // offscreen.
  if (grid_->CellRect(row_, column_).isEmpty() || !grid_->isVisible()) {
    state.invisible = true;
    state.offscreen = true;
  }
  if (!grid_->isEnabled()) state.disabled = true;
  // Heading cells stop here: they are never focusable, selectable or editable.
  if (!IsDataCell()) return state;
  const unsigned cellState = grid_->GetItemState(row_, column_);
  state.focusable = true;
  state.selectable = true;
  state.focused = grid_->hasFocus() && row_ == grid_->FocusRow() && column_ == grid_->FocusColumn();
  state.selected = isSelected();
  // Read-only follows the same tests EditCell makes before opening an editor: a grid that is not
  // editable, or the cell's kReadOnly bit.
  state.readOnly = !grid_->IsEditable() || (cellState & grid_state::kReadOnly) != 0;
  state.editable = !state.readOnly;
  return state;
}

void* CGridCellAccessible::interface_cast(QAccessible::InterfaceType type) {
  // Headings and invalid cells answer nullptr for every interface kind.
  if (type == QAccessible::TableCellInterface && IsDataCell()) return static_cast<QAccessibleTableCellInterface*>(this);
  return nullptr;
}

bool CGridCellAccessible::isSelected() const {
  // kSelected is the bit SetSelectedRange keeps for each cell in the range.
  return isValid() && (grid_->GetItemState(row_, column_) & grid_state::kSelected) != 0;
}

QList<QAccessibleInterface*> CGridCellAccessible::columnHeaderCells() const {
  QList<QAccessibleInterface*> headers;
  CGridAccessible* table = Table();
  // One header per heading row, in the grid's numbering: with two heading rows, a cell in column 3
  // gets (0, 3) and (1, 3).
  for (int row = 0; table != nullptr && row < grid_->GetFixedRowCount(); ++row)
    headers.append(table->CellInterface(row, column_));
  return headers;
}

QList<QAccessibleInterface*> CGridCellAccessible::rowHeaderCells() const {
  QList<QAccessibleInterface*> headers;
  CGridAccessible* table = Table();
  // One header per heading column, in the same row.
  for (int column = 0; table != nullptr && column < grid_->GetFixedColumnCount(); ++column)
    headers.append(table->CellInterface(row_, column));
  return headers;
}

// Grid cell (3, 2), with one heading row and one heading column, is table row 2, column 1.
int CGridCellAccessible::columnIndex() const { return column_ - grid_->GetFixedColumnCount(); }
int CGridCellAccessible::rowIndex() const { return row_ - grid_->GetFixedRowCount(); }
// Each cell covers one row and one column, so both extents are 1.
int CGridCellAccessible::columnExtent() const { return 1; }
int CGridCellAccessible::rowExtent() const { return 1; }
// nullptr when the grid's interface is unavailable, as with Table().
QAccessibleInterface* CGridCellAccessible::table() const { return Table(); }
