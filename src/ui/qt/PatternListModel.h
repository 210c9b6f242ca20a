#pragma once

#include "ShownRows.h"

#include <QAbstractListModel>

namespace quelvano {

class SyncModel;

// Shows the exclusion patterns as list entries; reads them from the model each time.
class PatternListModel : public ShownRows<QAbstractListModel> {
    Q_OBJECT

public:
    PatternListModel(const SyncModel& model, int itemHeight, QObject* parent);

    QVariant data(const QModelIndex& index, int role) const override;

    // The patterns changed. A change that keeps or adds rows keeps the selection; fewer rows clear it.
    void refresh();

private:
    const SyncModel& m_model;
    int m_itemHeight;
};

} // namespace quelvano
