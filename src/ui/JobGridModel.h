#pragma once

#include <QAbstractTableModel>

namespace quelvano {

class SyncModel;

// Shows the job table as the grid's cells: row 0 the column titles, then one row per job row.
// Reads the table each time; it keeps only how many rows the view has been told of.
class JobGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    JobGridModel(const SyncModel& model, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The job table changed: rows only ever join at the end, except when the table is emptied.
    void refresh();

private:
    const SyncModel& m_model;
    int m_shownRows;
};

} // namespace quelvano
