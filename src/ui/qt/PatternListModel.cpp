/*
 * Presents the exclusion patterns to a list view, taking each text from the model when asked and
 * leaving the row count to the ShownRows base, so refresh must follow each change to the patterns.
 */
#include "PatternListModel.h"

#include "ShownText.h"
#include "model/SyncModel.h"

#include <QSize>

namespace quelvano {

PatternListModel::PatternListModel(const SyncModel& model, int itemHeight, QObject* parent)
    : ShownRows(static_cast<int>(model.patterns().size()), parent)
    , m_model(model)
    , m_itemHeight(itemHeight) {}

QVariant PatternListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::SizeHintRole)
        return QSize(0, m_itemHeight);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    return shownText(m_model.patterns().at(static_cast<std::size_t>(index.row())));
}

void PatternListModel::refresh() {
    const int rows = static_cast<int>(m_model.patterns().size());
    showRows(rows);
    // An empty list has no first or last index to announce.
    if (rows > 0)
        emit dataChanged(index(0), index(rows - 1));
}

} // namespace quelvano
