/*
 * Serves stored name views to a combo box, announcing each change before and after it so that
 * attached views stay in step.
 */
#include "trackcombomodel.h"

void TrackComboModel::Append(QStringView name) {
    const int row = static_cast<int>(m_names.size());
    // First and last are both the old size: with 3 names, the new one is row 3.
    beginInsertRows({}, row, row);
    m_names.push_back(name);
    endInsertRows();
}

void TrackComboModel::Clear() {
    beginResetModel();
    m_names.clear();
    // clear() alone would keep the capacity.
    m_names.shrink_to_fit();
    endResetModel();
}

int TrackComboModel::rowCount(const QModelIndex& parent) const {
    // Items have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_names.size());
}

QVariant TrackComboModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole)
        return {};
    return m_names[static_cast<std::size_t>(index.row())].toString();
}

Qt::ItemFlags TrackComboModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
