#pragma once

#include <QModelIndex>
#include <QObject>

namespace quelvano {

// An item model over a list that grows at its end. It keeps only how many rows its views were told of,
// so that appended rows keep the views' selection; fewer rows reset the views.
template <class ItemModel> class ShownRows : public ItemModel {
public:
    ShownRows(int rows, QObject* parent)
        : ItemModel(parent)
        , m_shownRows(rows) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_shownRows; }

protected:
    void showRows(int rows) {
        if (rows < m_shownRows) {
            this->beginResetModel();
            m_shownRows = rows;
            this->endResetModel();
        } else if (rows > m_shownRows) {
            this->beginInsertRows({}, m_shownRows, rows - 1);
            m_shownRows = rows;
            this->endInsertRows();
        }
    }

private:
    int m_shownRows;
};

} // namespace quelvano
