#pragma once

#include "ShownRows.h"

#include <QAbstractTableModel>
#include <functional>
#include <string>

namespace quelvano {

class SyncModel;

// Shows the job table as the grid's cells: row 0 the column titles, then one row per job row.
// Reads the table each time.
class JobGridModel : public ShownRows<QAbstractTableModel> {
    Q_OBJECT

public:
    JobGridModel(const SyncModel& model, QObject* parent);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The job table changed: rows only ever join at the end, except when the table is emptied.
    void refresh();

    // Each job row's tip, asked when it is shown.
    void setTip(std::function<std::string(int row)> tip) { m_tip = std::move(tip); }

private:
    const SyncModel& m_model;
    std::function<std::string(int)> m_tip;
};

} // namespace quelvano
