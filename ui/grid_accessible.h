#pragma once
// The grid as assistive technology (a screen reader) sees it: a table of the cells
// below the heading rows and right of the heading columns. Each column's header is
// the heading above it, each row's header the heading beside it named with its
// column's heading ("CH 4"); a cell's name is its shown text, its states whether it is
// the focus cell, selected or read-only. The grid sends the events: a focus event as
// the focus cell moves, a value change as a cell's text changes.

#include <QAccessibleWidget>
#include <QPointer>
#include <QString>
#include <map>
#include <utility>

class CGridCtrl;

// The names a screen reader gives the grid's parts, from the texts the grid shows.
// A column header's name is its heading ("RX Freq [MHz]"); a row header's is its
// heading after the heading above it ("CH 4"); a data cell's place is its row's and
// column's names ("CH 4, RX Freq [MHz]"), the name of an editor opened over it.
QString GridColumnName(const CGridCtrl& grid, int column);
QString GridRowName(const CGridCtrl& grid, int row);
QString GridCellPlace(const CGridCtrl& grid, int row, int column);

// Registers the grid's accessible interfaces with Qt (once; later calls do nothing).
void InstallGridAccessibility();

// The events that tell assistive technology what changed: the focus cell as it moves
// (only while the grid has the focus), and a cell's new text.
void NotifyGridFocusCell(CGridCtrl& grid);
void NotifyGridCellChanged(CGridCtrl& grid, int row, int column);

// The grid itself: a table whose children are its cells, row by row, headings included
// (child index = row * column count + column, in the grid's own numbering).
class CGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit CGridAccessible(CGridCtrl* grid);
  ~CGridAccessible() override;

  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

  // The interface of a cell in the grid's numbering (headings included); nullptr outside.
  QAccessibleInterface* CellInterface(int row, int column) const;

  // QAccessibleTableInterface, in the data cells' numbering (the first cell below and
  // right of the headings is (0, 0)).
  QAccessibleInterface* caption() const override;
  QAccessibleInterface* summary() const override;
  QAccessibleInterface* cellAt(int row, int column) const override;
  int selectedCellCount() const override;
  QList<QAccessibleInterface*> selectedCells() const override;
  QString columnDescription(int column) const override;
  QString rowDescription(int row) const override;
  int selectedColumnCount() const override;
  int selectedRowCount() const override;
  int columnCount() const override;
  int rowCount() const override;
  QList<int> selectedColumns() const override;
  QList<int> selectedRows() const override;
  bool isColumnSelected(int column) const override;
  bool isRowSelected(int row) const override;
  // Selection belongs to the keyboard and the mouse; assistive technology reads it.
  bool selectRow(int row) override;
  bool selectColumn(int column) override;
  bool unselectRow(int row) override;
  bool unselectColumn(int column) override;
  void modelChange(QAccessibleTableModelChangeEvent* event) override;

 private:
  CGridCtrl* Grid() const;

  // The cells' interfaces, made as they are first asked for and kept (Qt's cache hands
  // out their ids) until the grid's own interface goes.
  mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
};

// One cell of the grid: a data cell, a column or row header, or a corner heading.
class CGridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  CGridCellAccessible(CGridCtrl* grid, int row, int column);

  bool isValid() const override;
  QObject* object() const override;
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QString text(QAccessible::Text type) const override;
  void setText(QAccessible::Text type, const QString& text) override;
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // QAccessibleTableCellInterface (data cells only), in the data cells' numbering.
  bool isSelected() const override;
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override;
  int columnIndex() const override;
  int rowIndex() const override;
  int columnExtent() const override;
  int rowExtent() const override;
  QAccessibleInterface* table() const override;

  CGridCtrl* Grid() const { return grid_; }
  int Row() const { return row_; }
  int Column() const { return column_; }

 private:
  bool IsDataCell() const;
  CGridAccessible* Table() const;

  QPointer<CGridCtrl> grid_;
  int row_;
  int column_;
};
