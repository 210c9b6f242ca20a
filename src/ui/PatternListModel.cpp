/*
 * Presents the model's patterns to a list view, with texts read on each call but the row count
 * cached. After construction only refresh moves that count, between Qt's begin and end calls, so
 * it must follow each change to the patterns.
 */
#include "PatternListModel.h"

#include "model/SyncModel.h"

#include <QSize>

namespace quelvano {

PatternListModel::PatternListModel(const SyncModel& model, int itemHeight, QObject* parent)
    : QAbstractListModel(parent)
    , m_model(model)
    , m_itemHeight(itemHeight)
    , m_shownRows(static_cast<int>(model.patterns().size())) {}

int PatternListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_shownRows;
}

QVariant PatternListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::SizeHintRole)
        return QSize(0, m_itemHeight);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    return QString::fromStdString(m_model.patterns().at(static_cast<std::size_t>(index.row())));
}

void PatternListModel::refresh() {
    const int rows = static_cast<int>(m_model.patterns().size());
    if (rows < m_shownRows) {
        beginResetModel();
        m_shownRows = rows;
        endResetModel();
        return;
    }
    if (rows > m_shownRows) {
        // Both ends are inclusive: growing from 3 patterns to 5 announces rows 3 to 4.
        beginInsertRows({}, m_shownRows, rows - 1);
        m_shownRows = rows;
        endInsertRows();
    }
    // An equal count can still hide a changed text, so the rows are announced as changed too.
    if (rows > 0)
        emit dataChanged(index(0), index(rows - 1));
}

} // namespace quelvano
