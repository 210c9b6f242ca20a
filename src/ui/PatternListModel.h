#pragma once

#include <QAbstractListModel>

namespace quelvano {

class SyncModel;

// Shows the exclusion patterns as list entries; reads them from the model each time.
class PatternListModel : public QAbstractListModel {
    Q_OBJECT

public:
    PatternListModel(const SyncModel& model, int itemHeight, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The patterns changed. An append keeps the selection; anything else clears it.
    void refresh();

private:
    const SyncModel& m_model;
    int m_itemHeight;
    int m_shownRows;
};

} // namespace quelvano
