/*
 * Presents the job table to a grid view as cells that cannot be edited. Cell texts and tips are
 * fetched on each call, while the row count is left to the ShownRows base and updated through
 * refresh. Model rows serve unchanged as job table rows, because both count the title row as row
 * 0.
 */
#include "JobGridModel.h"

#include "ShownText.h"
#include "model/SyncModel.h"

#include <QGuiApplication>
#include <QPalette>

namespace quelvano {
namespace {

constexpr int kColumns = 3;

// The title row and the label column stand apart, in the button face colour, and cannot be selected.
bool isFixed(const QModelIndex& index) {
    return index.row() == 0 || index.column() == 0;
}

} // namespace

JobGridModel::JobGridModel(const SyncModel& model, QObject* parent)
    : ShownRows(model.jobs().rowCount(), parent)
    , m_model(model) {}

int JobGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant JobGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::BackgroundRole)
        return isFixed(index) ? QVariant(QGuiApplication::palette().button()) : QVariant();
    if (role == Qt::ToolTipRole) {
        if (index.row() == 0 || !m_tip)
            return {};
        const std::string tip = m_tip(index.row());
        // An empty tip becomes an invalid value, which Qt takes as no tip at all.
        return tip.empty() ? QVariant() : QVariant(QString::fromUtf8(tip));
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    if (index.row() == 0)
        return QString::fromUtf8(JobTable::kTitles.at(static_cast<std::size_t>(index.column())));
    const Job& job = m_model.jobs().job(index.row());
    switch (index.column()) {
    case 0:
        return shownText(job.label);
    case 1:
        return shownText(job.source);
    default:
        return shownText(job.destination);
    }
}

Qt::ItemFlags JobGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return isFixed(index) ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void JobGridModel::refresh() {
    const int rows = m_model.jobs().rowCount();
    // The row count is brought up to date first, because index() gives an invalid index for a row
    // beyond it: with 4 rows, the last cell announced is (3, 2).
    showRows(rows);
    emit dataChanged(index(0, 0), index(rows - 1, kColumns - 1));
}

} // namespace quelvano
