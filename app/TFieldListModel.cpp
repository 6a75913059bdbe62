/*
 * A flat table model over rows that each keep a field index and precomputed cell texts. data()
 * first offers each display or tool-tip request to the optional presenter, keyed by field index
 * and column. It falls back to the cell text, for display only, when the presenter gives an
 * invalid answer. SetRows swaps all rows under a model reset; SetCell changes one cell and signals
 * just that index.
 */
#include "TFieldListModel.h"

#include "TFieldColumns.h"

TFieldListModel::TFieldListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TFieldListModel::SetRows(std::vector<TFieldRow> rows) {
  // The reset brackets the swap so that views drop every cached index and row count at once.
  beginResetModel();
  Rows_ = std::move(rows);
  endResetModel();
}

int32_t TFieldListModel::FieldIndexAt(int row) const {
  // The fallback 0 is below the 1-based indexes that TFieldTable::Contains accepts.
  if (row < 0 || row >= RowCount()) return 0;
  return Rows_[static_cast<size_t>(row)].FieldIndex;
}

QString TFieldListModel::Cell(int row, int column) const {
  if (row < 0 || row >= RowCount()) return {};
  const QStringList& cells = Rows_[static_cast<size_t>(row)].Cells;
  return column >= 0 && column < cells.size() ? cells[column] : QString();
}

void TFieldListModel::SetCell(int row, int column, const QString& text) {
  if (row < 0 || row >= RowCount() || column < 0 || column >= kColumnCount) return;
  QStringList& cells = Rows_[static_cast<size_t>(row)].Cells;
  while (cells.size() <= column) cells.append(QString());
  cells[column] = text;
  const QModelIndex at = index(row, column);
  emit dataChanged(at, at, {Qt::DisplayRole});
}

// A flat table: a valid parent has no children.
int TFieldListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount(); }

int TFieldListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant TFieldListModel::data(const QModelIndex& index, int role) const {
  // Tool tips have no default, so one appears only when the presenter answers for it.
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const QString cell = Cell(index.row(), index.column());
  if (Presenter_) {
    QVariant shown = Presenter_(FieldIndexAt(index.row()), index.column(), role, cell);
    if (shown.isValid()) return shown;
  }
  return role == Qt::DisplayRole ? QVariant(cell) : QVariant();
}

QVariant TFieldListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
    return {};
  return QString::fromLatin1(kFieldColumns[static_cast<size_t>(section)].Caption);
}
