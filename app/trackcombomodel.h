#pragma once

#include <QAbstractListModel>
#include <QStringView>

#include <vector>

// The combo box's list of track names. It keeps views of the names, not copies: the names live
// in the track list's storage, which outlives every item (the bar empties the model before the
// list goes). A view is what the type says it is, so nothing takes an item for a text of its own;
// data() hands out owned copies.
class TrackComboModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // name must stay valid until Clear() or the model's end.
    void Append(QStringView name);
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<QStringView> m_names;
};
