#pragma once

#include "propertypage.h"

#include <QByteArray>

#include <array>
#include <cstddef>

class QLineEdit;

// The startup-folders page: the three folders loaded at start-up, each set through its browse
// button and emptied in its field. Works on its own copies, the file system's bytes; a name that
// is not UTF-8 shows with replacement characters and is kept as it was.
class CPathDialog : public CPropertyPage {
    Q_OBJECT

public:
    explicit CPathDialog(QWidget* parent = nullptr);
    ~CPathDialog() override;

    void UpdateControls() override;

    // The browse button of folder slot (0 to 2): puts the picked folder into that slot; a
    // cancelled pick keeps its old text.
    void OnBrowsePath(std::size_t slot);

    // The folders in the order they are loaded.
    std::array<QByteArray, 3> m_initPaths;

private:
    std::array<QLineEdit*, 3> m_pathEdits{};
};
