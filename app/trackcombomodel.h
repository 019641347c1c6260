#pragma once

#include <QAbstractListModel>

class TrackList;

// The combo box's list of track names, read from the track list when asked for: the model holds
// no item of its own, only how many of the list's tracks it shows. The list outlives every row
// (the bar empties the model before the list).
class TrackComboModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Shows list's tracks up to its end, the ones not shown yet as rows appended.
    void ShowAll(const TrackList& list);
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const TrackList* m_list = nullptr;
    int m_rows = 0;
};
