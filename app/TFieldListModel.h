// The rows of the field list. Each row stands for one field and keeps that field's index, so
// commands on a row always act on its own record and library field, whichever rows are shown.
// The cells are the row's own texts: the editing commands change some cells without changing
// the record.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

struct TFieldRow {
  int32_t FieldIndex = 0;
  QStringList Cells;  // one per column
};

class TFieldListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TFieldListModel(QObject* parent = nullptr);

  // Replaces every row at once (a list of thousands of fields fills in one step).
  void SetRows(std::vector<TFieldRow> rows);
  void Clear() { SetRows({}); }
  int RowCount() const { return static_cast<int>(Rows_.size()); }
  // 0 for a row that does not exist.
  int32_t FieldIndexAt(int row) const;
  QString Cell(int row, int column) const;
  void SetCell(int row, int column, const QString& text);
  // What a cell shows or tells (display text, tool tip) when it is more than the cell's text;
  // an invalid answer keeps the cell's text. The cell texts stay what the commands set.
  using TPresenter = std::function<QVariant(int32_t fieldIndex, int column, int role, const QString& cell)>;
  void SetPresenter(TPresenter presenter) { Presenter_ = std::move(presenter); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<TFieldRow> Rows_;
  TPresenter Presenter_;
};
