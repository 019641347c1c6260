/*
 * Grows a list model by row count alone: ShowAll announces the rows added since the last call, and
 * data reads each name from the track list on demand.
 */
#include "trackcombomodel.h"

#include "tracklist.h"

void TrackComboModel::ShowAll(const TrackList& list) {
    m_list = &list;
    const int count = list.Count();
    // An inserted range must not end before it starts, so an unchanged count stops here; 3 rows
    // shown and 5 tracks insert rows 3 to 4.
    if (count <= m_rows)
        return;
    beginInsertRows({}, m_rows, count - 1);
    m_rows = count;
    endInsertRows();
}

void TrackComboModel::Clear() {
    beginResetModel();
    m_rows = 0;
    m_list = nullptr;
    endResetModel();
}

int TrackComboModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QVariant TrackComboModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole)
        return {};
    return m_list->Find(index.row())->DisplayName();
}

Qt::ItemFlags TrackComboModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
